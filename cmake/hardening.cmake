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

# Other builds get the hardening Debian gives its own packages (dpkg-buildflags with
# hardening=+all), each flag where the compiler takes it: the stack protector on every function
# with an array or an address taken (-fstack-protector-strong); buffer functions checked where
# the compiler knows the size (_FORTIFY_SOURCE; it needs optimisation); a stack that cannot be
# grown past its guard page in one step (-fstack-clash-protection); indirect jumps and returns
# marked for the processor's control-flow checks (-fcf-protection, x86); a position-independent
# program; and the table of resolved symbols made read-only before the program runs (-z relro
# -z now). A package build (debian/rules) turns UNZRP_HARDENING off: there dpkg-buildflags give
# the same flags, and alone decide them. Windows programs are left as the toolchain makes them.
option(UNZRP_HARDENING "Harden the programs as a distribution hardens its own" ON)
if(UNZRP_HARDENING AND NOT UNZRP_SANITIZED AND NOT WIN32 AND NOT MSVC)
  include(CheckCXXCompilerFlag)
  include(CheckPIESupported)
  foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "UNZRP_HAS${flag}" result)
    check_cxx_compiler_flag(${flag} ${result})
    if(${result})
      add_compile_options(${flag})
    endif()
  endforeach()
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>
                      $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
