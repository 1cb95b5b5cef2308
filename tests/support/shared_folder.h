#pragma once

#include <filesystem>
#include <string>

namespace lum::testing {

// The folder kept outside the project, never copied into it, that holds what
// some tests read but the project may not carry: GEDCOM files that other
// programs wrote (gedcom-real/) and the published character-set tables
// (charsets/). The CMake cache variable LUM_SHARED_DIR names it; the tests that
// read it skip where it is absent.
inline std::filesystem::path shared_folder(const std::string& part) {
  return (std::filesystem::path(LUM_SHARED_DIR) / part).lexically_normal();
}

// What such a test says when it skips: what it needs, where it looked, and
// how to point it elsewhere.
inline std::string missing_shared_folder_message(const std::string& part, const std::string& what) {
  return "needs " + what + " in " + shared_folder(part).string() +
         ", a folder of the one that the CMake cache variable LUM_SHARED_DIR names (default: shared/ beside the "
         "project's folder; cmake -DLUM_SHARED_DIR=FOLDER points it elsewhere); it is kept outside the project, "
         "never copied into it";
}

}  // namespace lum::testing
