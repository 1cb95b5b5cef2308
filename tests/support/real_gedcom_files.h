#pragma once

#include <filesystem>
#include <string>

#include "support/shared_folder.h"

namespace lum::testing {

// The GEDCOM files that other programs wrote, read by the tests that check
// the import and the export on real files.
inline std::filesystem::path real_gedcom_folder() { return shared_folder("gedcom-real"); }

inline std::string missing_real_gedcom_folder_message() {
  return missing_shared_folder_message("gedcom-real", "the GEDCOM files that other programs wrote");
}

}  // namespace lum::testing
