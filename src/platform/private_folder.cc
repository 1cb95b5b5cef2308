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
    path = folder.string();
    return true;
  }
  problem = (base / "lumconvert-XXXXXXXXXX").string() + ": cannot create: " +
            (error ? error.message() : std::string("every name tried is taken"));
  return false;
}

void FileSystem::remove_private_folder(const std::string& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

std::unique_ptr<PrivateFolder> PrivateFolder::make(FileSystem& files, std::string& problem) {
  std::string path;
  if (!files.make_private_folder(path, problem)) return nullptr;
  return std::unique_ptr<PrivateFolder>(new PrivateFolder(files, std::move(path)));
}

}  // namespace lum
