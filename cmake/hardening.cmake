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

# Other builds get the hardening of a distribution's own packages: buffer functions checked
# where the compiler knows the size (_FORTIFY_SOURCE; it needs optimisation), and the table of
# resolved symbols made read-only before the program runs (-z relro -z now).
if(NOT UNZRP_SANITIZE AND NOT WIN32 AND NOT MSVC)
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>
                      $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
