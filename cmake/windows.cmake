# The Windows program, cross-compiled with MinGW-w64 (see
# mingw-w64-x86_64.cmake): the console terminal instead of curses, the
# program linked statically, its in-process tests run under Wine, and a .zip.

# Windows 10's console API, and no min/max macros from windows.h.
target_compile_definitions(lum_build_options INTERFACE _WIN32_WINNT=0x0A00 WINVER=0x0A00 NOMINMAX
                           WIN32_LEAN_AND_MEAN UNICODE _UNICODE
                           # localtime_r, as on POSIX systems
                           _POSIX_THREAD_SAFE_FUNCTIONS=200112L)
# MinGW's GCC 12 at -O3 sees overlapping copies in std::string's appends
# where there are none.
target_compile_options(lum_build_options INTERFACE -Wno-restrict)

add_library(lumterminal STATIC src/platform/terminal-win32.cc)
target_link_libraries(lumterminal PUBLIC lumcore PRIVATE lum_build_options)

# The manifest (Windows 10, long paths where the system allows them, no
# elevation) and the version shown in the file's properties: the build's
# version, written for the resource compiler (numbers, then the text).
enable_language(RC)
set(LUM_RC_VERSION_NUMBERS "")
foreach(part MAJOR MINOR PATCH TWEAK)
  if("${PROJECT_VERSION_${part}}" STREQUAL "")
    list(APPEND LUM_RC_VERSION_NUMBERS 0)
  else()
    list(APPEND LUM_RC_VERSION_NUMBERS ${PROJECT_VERSION_${part}})
  endif()
endforeach()
list(JOIN LUM_RC_VERSION_NUMBERS "," LUM_RC_VERSION_NUMBERS)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/lumconvert_version.rc.h
     CONTENT "#define LUM_VERSION_NUMBERS @LUM_RC_VERSION_NUMBERS@\n#define LUM_VERSION_TEXT \"@LUM_FULL_VERSION@\"\n"
     @ONLY)
add_executable(lumconvert src/app/main.cc packaging/windows/lumconvert.rc)
target_include_directories(lumconvert PRIVATE $<$<COMPILE_LANGUAGE:RC>:${CMAKE_CURRENT_BINARY_DIR}>)
target_link_libraries(lumconvert PRIVATE lumterminal lumcore lum_build_options)

# The .zip: `cpack -G ZIP` in the build folder (make windows). The program
# with its README, licence and changelog, in one folder.
install(TARGETS lumconvert RUNTIME DESTINATION .)
install(FILES README.md LICENSE CHANGELOG.md DESTINATION .)
set(CPACK_PACKAGE_NAME lumconvert)
set(CPACK_PACKAGE_VENDOR "the Lumenvale Convert developers")
set(CPACK_PACKAGE_VERSION "${LUM_FULL_VERSION}")
set(CPACK_PACKAGE_FILE_NAME lumconvert-${LUM_FULL_VERSION}-windows-x64)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
include(CPack)

if(LUM_TESTS)
  # What the tests under Wine need beside the program (tests/windows/wine-tests.sh).
  add_executable(lum_hold_folder_lock tests/windows/hold_folder_lock.cc)
  target_link_libraries(lum_hold_folder_lock PRIVATE lumcore lum_build_options)
endif()

# The in-process unit tests, built for Windows and run under Wine: GoogleTest
# built from its sources with the same compiler (Debian's googletest
# package), the tests that need POSIX calls or a shell left out.
set(LUM_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, for the Windows tests")
if(LUM_TESTS AND EXISTS ${LUM_GTEST_SOURCE}/CMakeLists.txt)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${LUM_GTEST_SOURCE} googletest EXCLUDE_FROM_ALL)

  file(GLOB LUM_TESTKIT_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/*.cc)
  list(REMOVE_ITEM LUM_TESTKIT_SOURCES ${PROJECT_SOURCE_DIR}/tests/support/child_process.cc
       ${PROJECT_SOURCE_DIR}/tests/support/tmux_session.cc)
  add_library(lumtestkit STATIC ${LUM_TESTKIT_SOURCES} ${PROJECT_SOURCE_DIR}/bench/gedcom_generator.cc)
  target_include_directories(lumtestkit PUBLIC ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(lumtestkit PUBLIC lumcore gtest PRIVATE lum_build_options)

  file(GLOB_RECURSE LUM_TEST_SOURCES CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/src/*_test.cc ${PROJECT_SOURCE_DIR}/tests/*_test.cc)
  list(FILTER LUM_TEST_SOURCES EXCLUDE REGEX "/tests/(e2e|readers|docs)/|_e2e_test\\.cc$")
  # POSIX's own: flock, descriptors, signals and fork.
  foreach(posix_only import/folder_lock_test.cc import/line_index_test.cc platform/file_table_test.cc platform/private_folder_test.cc
                     shell/conversion_signals_test.cc)
    list(REMOVE_ITEM LUM_TEST_SOURCES ${PROJECT_SOURCE_DIR}/tests/${posix_only})
  endforeach()
  # Windows' own tests (NAME_test-win32.cc, which no other build picks up).
  file(GLOB LUM_WIN32_TEST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/windows/*_test-win32.cc)
  add_executable(lum_tests ${LUM_TEST_SOURCES} ${LUM_WIN32_TEST_SOURCES})
  target_link_libraries(lum_tests PRIVATE lumtestkit gtest_main lum_build_options)
  set(LUM_SHARED_DIR "${PROJECT_SOURCE_DIR}/../shared" CACHE PATH
      "folder of the real GEDCOM files (gedcom-real/) and character-set tables (charsets/) some tests read")
  # Wine sees the build machine's root as drive Z:.
  target_compile_definitions(lum_tests PRIVATE LUM_SOURCE_DIR="Z:${PROJECT_SOURCE_DIR}"
                             LUM_SHARED_DIR="Z:${LUM_SHARED_DIR}" LUM_BINARY="Z:$<TARGET_FILE:lumconvert>")
endif()
