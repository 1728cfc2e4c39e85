# The builds that prove the program safe with hostile packs; scripts/harden runs them.
#
# UNZRP_SANITIZE: everything, tests and the real binary they run included, is built with
# AddressSanitizer (with its leak checker) and UndefinedBehaviorSanitizer; the first report
# ends the process, so a test that triggers one fails.
# UNZRP_FUZZ: also builds the libFuzzer target tests/fuzz/extract_fuzzer and its seed corpus.
# It needs clang, and implies UNZRP_SANITIZE.
option(UNZRP_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(UNZRP_FUZZ "Build the libFuzzer target (clang only; implies UNZRP_SANITIZE)" OFF)

if(UNZRP_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "UNZRP_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++-14")
  endif()
  set(UNZRP_SANITIZE ON)
  # Coverage feedback for the fuzzer in every library it runs; the fuzzer target itself links
  # the libFuzzer runtime with -fsanitize=fuzzer.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(UNZRP_SANITIZE)
  set(UNZRP_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
                            -fno-omit-frame-pointer)
  add_compile_options(${UNZRP_SANITIZER_FLAGS})
  add_link_options(${UNZRP_SANITIZER_FLAGS})
endif()

# UNZRP_SANITIZED: whether the build is sanitized, whoever asked for it: UNZRP_SANITIZE, or a
# user's own -fsanitize= in the compiler or linker flags. Such a build keeps the shared C++
# runtime, links the GTK module without --no-undefined (clang leaves the sanitizer runtime's
# symbols to the program) and leaves out the desktop tests, since GTK, not built with the
# sanitizers, keeps what it allocates until the process ends.
set(UNZRP_SANITIZED ${UNZRP_SANITIZE})
set(unzrp_flag_variables CMAKE_CXX_FLAGS CMAKE_EXE_LINKER_FLAGS CMAKE_MODULE_LINKER_FLAGS
                         CMAKE_SHARED_LINKER_FLAGS)
if(CMAKE_CONFIGURATION_TYPES)
  set(unzrp_configurations ${CMAKE_CONFIGURATION_TYPES})
else()
  set(unzrp_configurations ${CMAKE_BUILD_TYPE})
endif()
foreach(configuration IN LISTS unzrp_configurations)
  string(TOUPPER "${configuration}" configuration)
  list(APPEND unzrp_flag_variables CMAKE_CXX_FLAGS_${configuration}
       CMAKE_EXE_LINKER_FLAGS_${configuration} CMAKE_MODULE_LINKER_FLAGS_${configuration})
endforeach()
foreach(variable IN LISTS unzrp_flag_variables)
  if(" ${${variable}} " MATCHES " -fsanitize=")
    set(UNZRP_SANITIZED ON)
  endif()
endforeach()
if(UNZRP_SANITIZED AND NOT UNZRP_SANITIZE)
  message(STATUS "-fsanitize= found in the flags: a sanitized build (the GTK module links "
                 "without --no-undefined, the desktop tests are left out)")
endif()
