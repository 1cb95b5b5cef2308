# The version a build says of itself, from project()'s number, the one place
# it is written: the number alone for a release (the tree of the tag
# v<number>), else <number>+<commit>, so that a build between releases never
# passes for one. A git checkout asks git; a tree from `git archive` (make
# dist) reads packaging/source-version, which the archive fills in.
#   lum_source_version(<number> <variable>)
# Also makes CMake configure again when the checkout's commit changes.
# As a script it prints the version (for make dist):
#   cmake -P packaging/version.cmake

function(lum_source_version number out)
  set(root "${PROJECT_SOURCE_DIR}")
  if(CMAKE_SCRIPT_MODE_FILE)
    get_filename_component(root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
  endif()
  find_package(Git QUIET)
  if(GIT_FOUND AND EXISTS "${root}/.git")
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${root}" rev-parse --short HEAD
                    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed)
      # A new commit or a checkout of another one changes these files.
      execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${root}" rev-parse --symbolic-full-name HEAD
                      OUTPUT_VARIABLE branch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      foreach(name HEAD ${branch})
        execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${root}" rev-parse --path-format=absolute --git-path ${name}
                        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(path AND EXISTS "${path}" AND NOT CMAKE_SCRIPT_MODE_FILE)
          set_property(DIRECTORY "${root}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
        endif()
      endforeach()
      execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${root}" describe --exact-match --match "v${number}" HEAD
                      RESULT_VARIABLE untagged OUTPUT_QUIET ERROR_QUIET)
      if(untagged)
        set(${out} "${number}+${commit}" PARENT_SCOPE)
      else()
        set(${out} "${number}" PARENT_SCOPE)
      endif()
      return()
    endif()
  endif()
  # "<commit> <refs>" in an archive; the placeholder itself elsewhere.
  file(READ "${root}/packaging/source-version" stamp)
  string(STRIP "${stamp}" stamp)
  if(stamp MATCHES "^([0-9a-f]+) (.*)$")
    set(commit "${CMAKE_MATCH_1}")
    if(CMAKE_MATCH_2 MATCHES "tag: v${number}(,|$)")
      set(${out} "${number}" PARENT_SCOPE)
    else()
      set(${out} "${number}+${commit}" PARENT_SCOPE)
    endif()
  else()
    set(${out} "${number}+unknown" PARENT_SCOPE)
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  file(READ "${CMAKE_CURRENT_LIST_DIR}/../CMakeLists.txt" lists)
  string(REGEX MATCH "project\\(lumconvert VERSION ([0-9.]+)" ignored "${lists}")
  lum_source_version("${CMAKE_MATCH_1}" version)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${version}")
endif()
