#include "platform/scratch_file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/errno_codes.h"

namespace lum::scratch_io {

ErrorCode create(const std::string& folder, int& fd) {
#if defined(O_TMPFILE)
  const std::string where = folder.empty() ? std::string(".") : folder;
  const int unnamed = ::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (unnamed >= 0) {
    fd = unnamed;
    return error_code::kNone;
  }
  // Only a file system without unnamed files goes on to the named way.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return error_code_from_errno(errno);
#endif
  // Named for the moment between its creation and its removal only.
  std::string name = (folder.empty() ? std::string() : folder + "/") + ".lumconvert-scratch-XXXXXX";
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named < 0) return error_code_from_errno(errno);
  if (::unlink(name.c_str()) != 0) {
    const int error = errno;
    ::close(named);
    return error_code_from_errno(error);
  }
  fd = named;
  return error_code::kNone;
}

void close(int fd) { ::close(fd); }

ErrorCode write_at(int fd, std::string_view bytes, std::uint64_t offset, std::size_t& written) {
  for (;;) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n >= 0) {
      written = static_cast<std::size_t>(n);
      return error_code::kNone;
    }
    if (errno != EINTR) return error_code_from_errno(errno);
  }
}

ErrorCode read_at(int fd, char* buffer, std::size_t length, std::uint64_t offset, std::size_t& got) {
  for (;;) {
    const ssize_t n = ::pread(fd, buffer, length, static_cast<off_t>(offset));
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return error_code::kNone;
    }
    if (errno != EINTR) return error_code_from_errno(errno);
  }
}

}  // namespace lum::scratch_io
