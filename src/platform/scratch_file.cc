#include "platform/scratch_file.h"

#include "platform/scratch_file_io.h"

namespace lum {

ScratchFile::~ScratchFile() {
  if (fd_ >= 0) scratch_io::close(fd_);
}

ScratchFile& ScratchFile::operator=(ScratchFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) scratch_io::close(fd_);
    fd_ = other.fd_;
    size_ = other.size_;
    other.fd_ = -1;
    other.size_ = 0;
  }
  return *this;
}

ErrorCode ScratchFile::append(std::string_view bytes, std::uint64_t& position) {
  if (fd_ < 0) {
    if (ErrorCode e = scratch_io::create(folder_(), fd_)) return e;
  }
  position = size_;
  for (std::size_t done = 0; done < bytes.size();) {
    std::size_t written = 0;
    if (ErrorCode e = scratch_io::write_at(fd_, bytes.substr(done), size_ + done, written)) return e;
    done += written;
  }
  size_ += bytes.size();
  return error_code::kNone;
}

ErrorCode ScratchFile::read(std::uint64_t position, std::size_t length, std::string& out) const {
  out.resize(length);
  for (std::size_t done = 0; done < length;) {
    std::size_t got = 0;
    if (ErrorCode e = scratch_io::read_at(fd_, out.data() + done, length - done, position + done, got)) return e;
    // Never written there: the file was cut short under it.
    if (got == 0) return error_code::kDeviceIoError;
    done += got;
  }
  return error_code::kNone;
}

}  // namespace lum
