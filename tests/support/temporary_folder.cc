#include "support/temporary_folder.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace lum::testing {

TemporaryFolder::TemporaryFolder(const std::string& prefix) {
#if defined(_WIN32)
  // No mkdtemp: names are tried until a folder of one can be created.
  static unsigned counter = 0;
  const std::string stem = prefix + "-" + std::to_string(std::random_device{}()) + "-";
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    std::filesystem::path path = std::filesystem::temp_directory_path() / (stem + std::to_string(++counter));
    std::error_code error;
    if (std::filesystem::create_directory(path, error)) path_ = path;
  }
  if (path_.empty()) throw std::runtime_error("cannot make a temporary folder");
#else
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
#endif
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

namespace {

// The variable that names the temporary folder: Windows' GetTempPath reads
// TMP first.
#if defined(_WIN32)
constexpr const char* kTemporaryFolderVariable = "TMP";
void set_variable(const char* name, const std::string& value) { ::_putenv_s(name, value.c_str()); }
void unset_variable(const char* name) { ::_putenv_s(name, ""); }
#else
constexpr const char* kTemporaryFolderVariable = "TMPDIR";
void set_variable(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }
void unset_variable(const char* name) { ::unsetenv(name); }
#endif

}  // namespace

TemporaryFoldersIn::TemporaryFoldersIn(const std::filesystem::path& folder) {
  if (const char* earlier = std::getenv(kTemporaryFolderVariable)) earlier_ = earlier;
  set_variable(kTemporaryFolderVariable, folder.string());
}

TemporaryFoldersIn::~TemporaryFoldersIn() {
  if (earlier_) {
    set_variable(kTemporaryFolderVariable, *earlier_);
  } else {
    unset_variable(kTemporaryFolderVariable);
  }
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

bool is_unnamed_file_name(const std::string& name) {
  return name.size() > 11 && name.front() == '#' && name.ends_with(" (deleted)");
}

bool stages_output(int pid, const std::filesystem::path& output) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path folder = fs::weakly_canonical(fs::absolute(output).parent_path(), error);
  std::string hidden(1, '.');  // appended: GCC 12 at -O3 misjudges "literal" + std::string
  hidden.append(output.filename().string()).append(".lumtmp-");
#if defined(__linux__)
  const fs::path process = fs::path("/proc") / std::to_string(pid);
  for (const fs::directory_entry& entry : fs::directory_iterator(process / "fd", error)) {
    std::error_code link_error;
    const fs::path target = fs::read_symlink(entry.path(), link_error);
    if (link_error || target.parent_path() != folder) continue;
    const std::string name = target.filename().string();
    if (!is_unnamed_file_name(name) && !name.starts_with(hidden)) continue;
    std::ifstream info(process / "fdinfo" / entry.path().filename());
    std::string key;
    while (info >> key) {
      if (key != "flags:") continue;
      std::string octal;
      info >> octal;
      if ((std::stol(octal, nullptr, 8) & 3) != 0) return true;  // O_WRONLY or O_RDWR
    }
  }
  return false;
#else
  (void)pid;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().filename().string().starts_with(hidden)) return true;
  }
  return false;
#endif
}

}  // namespace lum::testing
