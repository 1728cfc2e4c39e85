# Cross-builds the Windows program on Linux with Debian's mingw-w64 (the posix thread model:
# the win32 one has no std::thread or std::mutex). The test binaries run under Wine.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(UNZRP_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${UNZRP_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${UNZRP_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${UNZRP_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${UNZRP_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No DLLs to ship: the C++ runtime, libgcc and winpthreads are linked in, and the C runtime is
# msvcrt.dll, which is part of every Windows.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-emulator)
