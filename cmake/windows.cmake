# The Windows program, cross-compiled with MinGW-w64 (see
# mingw-w64-x86_64.cmake): the console terminal instead of curses, the
# program linked statically, its in-process tests run under Wine, and a .zip.

# Windows 10's console API, and no min/max macros from windows.h.
target_compile_definitions(lum_build_options INTERFACE _WIN32_WINNT=0x0A00 WINVER=0x0A00 NOMINMAX
                           WIN32_LEAN_AND_MEAN UNICODE _UNICODE
                           # localtime_r, as on POSIX systems
                           _POSIX_THREAD_SAFE_FUNCTIONS=200112L)

add_library(lumterminal STATIC src/platform/terminal-win32.cc)
target_link_libraries(lumterminal PUBLIC lumcore PRIVATE lum_build_options)

add_executable(lumconvert src/app/main.cc)
target_link_libraries(lumconvert PRIVATE lumterminal lumcore lum_build_options)

if(LUM_TESTS)
  # What the tests under Wine need beside the program (tests/windows/wine-tests.sh).
  add_executable(lum_hold_folder_lock tests/windows/hold_folder_lock.cc)
  target_link_libraries(lum_hold_folder_lock PRIVATE lumcore lum_build_options)
endif()
