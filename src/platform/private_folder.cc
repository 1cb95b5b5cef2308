#include "platform/private_folder.h"

#include <cerrno>
#include <filesystem>
#include <map>
#include <random>
#include <system_error>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lum {

namespace fs = std::filesystem;

namespace {

constexpr const char kPrefix[] = "lumconvert-";
constexpr std::size_t kRandomLetters = 10;
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";

#if !defined(_WIN32)
// Each run's folder is locked (flock on its own descriptor) while the run
// lives, so that a run killed outright is known by its unlocked folder and
// the next run removes it. Held here by path until the folder is removed.
std::map<std::string, int>& held_locks() {
  static std::map<std::string, int> held;
  return held;
}

enum class Lock { kHeld, kBusy, kGone, kUnlockable };

// The folder opened and locked without waiting; `fd` kept only when held.
Lock lock_folder(const fs::path& folder, int& fd) {
  fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? Lock::kGone : Lock::kUnlockable;
  int result = 0;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return Lock::kHeld;
  const bool busy = errno == EWOULDBLOCK;
  ::close(fd);
  fd = -1;
  return busy ? Lock::kBusy : Lock::kUnlockable;
}

bool is_run_folder_name(const std::string& name) {
  if (name.size() != sizeof kPrefix - 1 + kRandomLetters || !name.starts_with(kPrefix)) return false;
  return name.find_first_not_of(kLetters, sizeof kPrefix - 1) == std::string::npos;
}

// The folders of runs that ended without removing theirs: this user's,
// of the runs' naming, whose lock nobody holds. Removed while locked, so
// that a run making its folder meanwhile finds it gone and makes another.
void remove_abandoned_folders(const fs::path& base) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(base, error)) {
    if (!is_run_folder_name(entry.path().filename().string())) continue;
    struct stat info {};
    if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) continue;
    int fd = -1;
    if (lock_folder(entry.path(), fd) != Lock::kHeld) continue;
    std::error_code ignored;
    fs::remove_all(entry.path(), ignored);
    ::close(fd);
  }
}

// Locks the new folder; false when another run removed it first (as
// abandoned, before this run held it) or holds it. Where folders cannot be
// locked (no run's can be, so none is removed) it is kept unlocked.
bool hold_folder(const fs::path& folder) {
  int fd = -1;
  const Lock lock = lock_folder(folder, fd);
  if (lock == Lock::kUnlockable) return true;
  if (lock != Lock::kHeld) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || info.st_nlink == 0) {
    ::close(fd);
    return false;
  }
  held_locks()[folder.string()] = fd;
  return true;
}

void release_folder(const std::string& path) {
  auto found = held_locks().find(path);
  if (found == held_locks().end()) return;
  ::close(found->second);
  held_locks().erase(found);
}
#else
// On Windows a killed run's folder stays: nothing there tells it from a live one's.
void remove_abandoned_folders(const fs::path&) {}
bool hold_folder(const fs::path&) { return true; }
void release_folder(const std::string&) {}
#endif

}  // namespace

bool FileSystem::make_private_folder(std::string& path, std::string& problem) {
  std::error_code error;
  const fs::path base = fs::temp_directory_path(error);
  if (error) {
    problem = "no temporary folder: " + error.message();
    return false;
  }
  remove_abandoned_folders(base);
  // A name nobody has taken: create_directory makes none where one exists.
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = kPrefix;
    for (std::size_t i = 0; i < kRandomLetters; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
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
    if (!hold_folder(folder)) continue;
    // UTF-8, as every name in the program (on Windows string() would be
    // the ANSI code page's).
    const std::u8string utf8 = folder.u8string();
    path.assign(utf8.begin(), utf8.end());
    return true;
  }
  problem = (base / "lumconvert-XXXXXXXXXX").string() +
            ": cannot create: " + (error ? error.message() : std::string("every name tried is taken"));
  return false;
}

void FileSystem::remove_private_folder(const std::string& path) {
  std::error_code ignored;
  fs::remove_all(fs::path(std::u8string(path.begin(), path.end())), ignored);
  release_folder(path);
}

std::unique_ptr<PrivateFolder> PrivateFolder::make(FileSystem& files, std::string& problem) {
  std::string path;
  if (!files.make_private_folder(path, problem)) return nullptr;
  return std::unique_ptr<PrivateFolder>(new PrivateFolder(files, std::move(path)));
}

}  // namespace lum
