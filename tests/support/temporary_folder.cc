/*
 * Makes a uniquely named folder for a test, removes it with its contents on destruction, and finds
 * staged files left behind.
 */
#include "support/temporary_folder.h"

#include <stdlib.h>

#include <algorithm>
#include <stdexcept>

namespace lum::testing {

TemporaryFolder::TemporaryFolder(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp replaces the X's in the buffer itself, so pattern then holds the real name.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> leftover_temporary_files(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  // A folder that cannot be read gives an empty list, not an exception.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    std::string name = entry.path().filename().string();
    if (name.find(".lumtmp-") != std::string::npos) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace lum::testing
