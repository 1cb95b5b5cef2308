# Cross-compiles the Windows program (64-bit, Windows 10 and later) on Debian
# with MinGW-w64: cmake -S . -B build-windows --toolchain cmake/mingw-w64-x86_64.cmake
# The posix thread model is the one whose standard library has std::mutex
# and std::thread; everything is linked statically, so the program needs no DLL.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LUM_MINGW_PREFIX x86_64-w64-mingw32)
find_program(CMAKE_CXX_COMPILER NAMES ${LUM_MINGW_PREFIX}-g++-posix REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${LUM_MINGW_PREFIX}-gcc-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${LUM_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${LUM_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Tests under Wine: CTest runs the .exe files through it.
find_program(LUM_WINE wine)
if(LUM_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${LUM_WINE})
endif()
