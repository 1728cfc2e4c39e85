# The same sources give the same programs wherever they are built: the compilers write paths
# relative to the source folder (-ffile-prefix-map: into debug information and __FILE__), and a
# Windows program carries no time of its linking (--no-insert-timestamp). A package build, whose
# flags already map the paths, sets SOURCE_DATE_EPOCH for the rest.
if(NOT MSVC AND NOT " ${CMAKE_CXX_FLAGS} " MATCHES " -ffile-prefix-map=")
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
endif()
if(MINGW)
  add_link_options(LINKER:--no-insert-timestamp)
endif()
