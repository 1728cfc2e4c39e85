# Man pages are written in scdoc (docs/NAME.SECTION.scd) and turned into roff at build time.
# unzrp_add_man_page(SOURCE [COMPONENT component]) builds one page, installs it gzipped (as
# Debian wants it) into share/man/manSECTION with the component (`program` unless told), and,
# with BUILD_TESTING, adds the test ManPage.NAME.SECTION: `man --warnings -l` on the built page
# prints nothing, and no scdoc marker is left in it as text (cmake/check_man_page.cmake). Without scdoc the pages are neither built nor installed, and CMake says so.
# Windows has no man pages.
if(NOT WIN32)
  find_program(UNZRP_SCDOC scdoc)
  find_program(UNZRP_GZIP gzip)
  find_program(UNZRP_MAN man)
  if(UNZRP_SCDOC)
    message(STATUS "scdoc found: building the man pages")
  else()
    message(STATUS "scdoc not found (Debian: scdoc): the man pages are not built")
  endif()
endif()

function(unzrp_add_man_page source)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "COMPONENT" "")
  if(NOT arg_COMPONENT)
    set(arg_COMPONENT program)
  endif()
  if(WIN32 OR NOT UNZRP_SCDOC)
    return()
  endif()
  get_filename_component(source ${source} ABSOLUTE)
  get_filename_component(page ${source} NAME_WLE)  # unzrp.1
  if(NOT page MATCHES "\\.([1-9])$")
    message(FATAL_ERROR "${source}: a man page's source is named NAME.SECTION.scd")
  endif()
  set(section ${CMAKE_MATCH_1})
  set(roff ${PROJECT_BINARY_DIR}/man/${page})
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/man)
  set(installed ${roff})
  if(UNZRP_GZIP)
    set(installed ${roff}.gz)
  endif()
  set(outputs ${roff} ${installed})
  list(REMOVE_DUPLICATES outputs)
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -DSCDOC=${UNZRP_SCDOC} -DGZIP=${UNZRP_GZIP} -DSOURCE=${source}
            -DROFF=${roff} -P ${PROJECT_SOURCE_DIR}/cmake/build_man_page.cmake
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/build_man_page.cmake
    COMMENT "Building the man page ${page}" VERBATIM)
  string(REPLACE "." "_" target man_${page})
  add_custom_target(${target} ALL DEPENDS ${outputs})
  install(FILES ${installed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
    COMPONENT ${arg_COMPONENT})
  if(BUILD_TESTING AND UNZRP_MAN)
    add_test(NAME ManPage.${page}
      COMMAND ${CMAKE_COMMAND} -DMAN=${UNZRP_MAN} -DPAGE=${roff} -DSOURCE=${source}
              -P ${PROJECT_SOURCE_DIR}/cmake/check_man_page.cmake)
  endif()
endfunction()
