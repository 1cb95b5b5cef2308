#include "platform/private_folder.h"

#include <filesystem>
#include <random>
#include <system_error>

namespace lum {

namespace fs = std::filesystem;

bool FileSystem::make_private_folder(std::string& path, std::string& problem) {
  std::error_code error;
  const fs::path base = fs::temp_directory_path(error);
  if (error) {
    problem = "no temporary folder: " + error.message();
    return false;
  }
  // A name nobody has taken: create_directory makes none where one exists.
  std::random_device seed;
  std::mt19937_64 random(seed());
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "lumconvert-";
    for (int i = 0; i < 10; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    const fs::path folder = base / name;
    if (!fs::create_directory(folder, error)) {
      if (error) break;
      continue;
    }
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
    if (error) {
      std::error_code ignored;
      fs::remove(folder, ignored);
      break;
    }
    // UTF-8, as every name in the program (on Windows string() would be
    // the ANSI code page's).
    const std::u8string utf8 = folder.u8string();
    path.assign(utf8.begin(), utf8.end());
    return true;
  }
  problem = (base / "lumconvert-XXXXXXXXXX").string() + ": cannot create: " +
            (error ? error.message() : std::string("every name tried is taken"));
  return false;
}

void FileSystem::remove_private_folder(const std::string& path) {
  std::error_code ignored;
  fs::remove_all(fs::path(std::u8string(path.begin(), path.end())), ignored);
}

std::unique_ptr<PrivateFolder> PrivateFolder::make(FileSystem& files, std::string& problem) {
  std::string path;
  if (!files.make_private_folder(path, problem)) return nullptr;
  return std::unique_ptr<PrivateFolder>(new PrivateFolder(files, std::move(path)));
}

}  // namespace lum
