# Defined before the programs, which call it (unzrp_add_program); what it compiles is made in
# packaging/windows/, which comes after them: the icon when both of its tools are found here.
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
  # The manifest is the resource script's: the linker must not make one of its own.
  if(MSVC)
    target_link_options(${target} PRIVATE /MANIFEST:NO)
  endif()
endfunction()
