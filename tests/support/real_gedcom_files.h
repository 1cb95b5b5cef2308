#pragma once

#include <filesystem>
#include <string>

namespace lum::testing {

// The folder of GEDCOM files written by other programs, kept beside the
// project (never copied into it). Tests that read it skip where it is absent.
inline std::filesystem::path real_gedcom_folder() { return LUM_SOURCE_DIR "/../shared/gedcom-real"; }

inline std::string missing_real_gedcom_folder_message() {
  return "needs the folder of GEDCOM files that other programs wrote, " +
         real_gedcom_folder().lexically_normal().string() +
         ": it is kept beside the project (shared/gedcom-real next to the project's folder), never in it; "
         "put it there to run this test";
}

}  // namespace lum::testing
