#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "platform/file_system.h"

namespace lum::testing {

// A folder's conversion lock as another program holds it, taken as the
// program takes it: on Linux flock on the folder itself, elsewhere on its
// lock file. Not inherited by children; dropped when the holder goes.
class FolderLockHolder {
 public:
  explicit FolderLockHolder(const std::string& folder) {
#if defined(__linux__)
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#else
    fd_ = ::open((folder + "/" + kLockFileName).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
#endif
    held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }
  ~FolderLockHolder() { release(); }
  FolderLockHolder(const FolderLockHolder&) = delete;
  FolderLockHolder& operator=(const FolderLockHolder&) = delete;

  bool held() const { return held_; }
  void release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    held_ = false;
  }

 private:
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace lum::testing
