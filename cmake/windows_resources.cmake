# Defined before the programs, which call it (unzrp_add_program); what it compiles is made in
# packaging/windows/: the icon when both of its tools are found here.
find_program(UNZRP_RSVG_CONVERT rsvg-convert)
find_program(UNZRP_ICOTOOL icotool)

# Compiles packaging/windows/TARGET.rc into the program TARGET (unzrp_add_program).
function(unzrp_windows_resources target)
  set(here ${PROJECT_SOURCE_DIR}/packaging/windows)
  set(generated ${PROJECT_BINARY_DIR}/packaging/windows)
  set(script ${here}/${target}.rc)
  target_sources(${target} PRIVATE ${script})
  set(depends ${here}/program.rc ${here}/unzrp.manifest ${generated}/version.h)
  set(definitions "")
  if(UNZRP_RSVG_CONVERT AND UNZRP_ICOTOOL)
    add_dependencies(${target} unzrp_icon)
    list(APPEND depends ${generated}/unzrp.ico)
    set(definitions UNZRP_WITH_ICON)
  endif()
  set_source_files_properties(${script} PROPERTIES INCLUDE_DIRECTORIES "${here};${generated}"
    COMPILE_DEFINITIONS "${definitions}" OBJECT_DEPENDS "${depends}")
  # The manifest is the resource script's: the linker must not make one of its own. Marked
  # aware of Terminal Services, a program is run on a remote desktop server as it is, without
  # the compatibility shims Windows gives an old program there. The DLLs that the system's
  # own DLLs import before the program's first line are looked for in System32 alone: the MSVC
  # linker writes that into the load configuration; GNU ld of Debian 12 (binutils 2.40) makes
  # no load configuration directory, so there only the program's own first call sees to it.
  if(MSVC)
    target_link_options(${target} PRIVATE /MANIFEST:NO /TSAWARE /DEPENDENTLOADFLAG:0x800)
  else()
    target_link_options(${target} PRIVATE -Wl,--tsaware)
  endif()
endfunction()
