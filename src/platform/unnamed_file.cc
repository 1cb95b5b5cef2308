#include "platform/unnamed_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace lum {
namespace {

// A file that no name reaches: an O_TMPFILE file where the system has one,
// else one named for the moment between its creation and its removal.
int unnamed_file(const std::string& folder) {
  const std::string at = folder.empty() ? std::string(".") : folder;
  int fd = -1;
#if defined(O_TMPFILE)
  fd = ::open(at.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd >= 0) return fd;
  // Only a file system without unnamed files goes on to the named way.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
#endif
  std::string name = at + "/.lumconvert-stdin-XXXXXX";
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  if (::unlink(name.c_str()) != 0) {
    const int error_number = errno;
    ::close(fd);
    errno = error_number;
    return -1;
  }
  return fd;
}

// The name under which the file is opened again: its descriptor's.
std::string descriptor_path(int fd) {
  const bool proc = ::access("/proc/self/fd", X_OK) == 0;
  return (proc ? "/proc/self/fd/" : "/dev/fd/") + std::to_string(fd);
}

}  // namespace

int make_unnamed_file(const std::string& folder, std::string& reopen_path) {
  const int fd = unnamed_file(folder);
  if (fd >= 0) reopen_path = descriptor_path(fd);
  return fd;
}

}  // namespace lum
