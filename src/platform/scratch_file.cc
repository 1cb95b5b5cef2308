#include "platform/scratch_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/errno_codes.h"
#include "platform/posix_file_system.h"

namespace lum {

ScratchFile::~ScratchFile() {
  if (fd_ >= 0) ::close(fd_);
}

ScratchFile& ScratchFile::operator=(ScratchFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    size_ = other.size_;
    other.fd_ = -1;
    other.size_ = 0;
  }
  return *this;
}

ErrorCode ScratchFile::open() {
#if defined(O_TMPFILE)
  const std::string folder = folder_().empty() ? std::string(".") : folder_();
  fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd_ >= 0) return error_code::kNone;
  // Only a file system without unnamed files goes on to the named way.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return error_code_from_errno(errno);
#endif
  // Named for the moment between its creation and its removal only.
  std::string name = (folder_().empty() ? std::string() : folder_() + "/") + ".lumconvert-scratch-XXXXXX";
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) return error_code_from_errno(errno);
  if (::unlink(name.c_str()) != 0) {
    const int error = errno;
    ::close(fd_);
    fd_ = -1;
    return error_code_from_errno(error);
  }
  return error_code::kNone;
}

ErrorCode ScratchFile::append(std::string_view bytes, std::uint64_t& position) {
  if (fd_ < 0) {
    if (ErrorCode e = open()) return e;
  }
  position = size_;
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(size_ + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return error_code_from_errno(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  size_ += bytes.size();
  return error_code::kNone;
}

ErrorCode ScratchFile::read(std::uint64_t position, std::size_t length, std::string& out) const {
  out.resize(length);
  for (std::size_t done = 0; done < length;) {
    const ssize_t n = ::pread(fd_, out.data() + done, length - done, static_cast<off_t>(position + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return error_code_from_errno(errno);
    }
    // Never written there: the file was cut short under it.
    if (n == 0) return error_code::kDeviceIoError;
    done += static_cast<std::size_t>(n);
  }
  return error_code::kNone;
}

}  // namespace lum
