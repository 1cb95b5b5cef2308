#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lum::testing {

// A new empty folder under the system's temporary folder, removed with
// everything in it when the object goes.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const std::string& prefix = "lumconvert");
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The staged outputs' temporary files (".NAME.lumtmp-…") in a folder, by
// name: a run that ended, however it ended, leaves none.
std::vector<std::string> leftover_temporary_files(const std::filesystem::path& folder);

}  // namespace lum::testing
