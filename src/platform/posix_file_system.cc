#include "platform/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/system_reason.h"

#include "platform/buffered_line_reader.h"
#include "platform/host_path.h"

namespace lum {
namespace {

constexpr const char* kNotARegularFile = "not a regular file";

constexpr std::size_t kBufferSize = 64 * 1024;

ErrorCode write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return error_code_from_errno(errno);
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return error_code::kNone;
}

ErrorCode close_fd(int& fd) {
  if (fd < 0) return error_code::kNone;
  int result = ::close(fd);
  fd = -1;
  return result == 0 ? error_code::kNone : error_code_from_errno(errno);
}

class PosixInput : public BufferedLineReader {
 public:
  explicit PosixInput(int fd) : BufferedLineReader(kBufferSize), fd_(fd) {}
  ~PosixInput() override { close_fd(fd_); }
  ErrorCode close() override { return close_fd(fd_); }

 protected:
  ErrorCode fill(char* buffer, std::size_t capacity, std::size_t& got) override {
    for (;;) {
      ssize_t n = ::read(fd_, buffer, capacity);
      if (n >= 0) {
        got = static_cast<std::size_t>(n);
        return error_code::kNone;
      }
      if (errno != EINTR) return error_code_from_errno(errno);
    }
  }

 private:
  int fd_;
};

class PosixOutput : public OutputFile {
 public:
  explicit PosixOutput(int fd) : fd_(fd), buffer_(new char[kBufferSize]) {}
  ~PosixOutput() override { close_fd(fd_); }

  // Lines are copied into a fixed buffer: a conversion writes millions of
  // short lines, so each costs one copy and two stores.
  ErrorCode write_line(std::string_view line) override {
    if (used_ + line.size() + 2 > kBufferSize) {
      if (ErrorCode e = flush()) return e;
      if (line.size() + 2 > kBufferSize) {
        if (ErrorCode e = write_all(fd_, line.data(), line.size())) return e;
        return write_all(fd_, "\r\n", 2);
      }
    }
    if (!line.empty()) std::memcpy(buffer_.get() + used_, line.data(), line.size());
    used_ += line.size();
    buffer_[used_++] = '\r';
    buffer_[used_++] = '\n';
    return error_code::kNone;
  }
  ErrorCode flush() override {
    // What could not be written is dropped: the error has been reported.
    ErrorCode e = write_all(fd_, buffer_.get(), used_);
    used_ = 0;
    return e;
  }
  ErrorCode close() override {
    ErrorCode e = flush();
    ErrorCode c = close_fd(fd_);
    return e != error_code::kNone ? e : c;
  }
  void discard() override {
    used_ = 0;
    close_fd(fd_);
  }

 private:
  int fd_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

// Records written one after the other are gathered into one write; reads
// come from a block read ahead. Both keep to what is on disk plus what is
// pending, so reads see earlier writes.
class PosixRecords : public RecordFile {
 public:
  explicit PosixRecords(int fd) : fd_(fd) {}
  ~PosixRecords() override { close_fd(fd_); }

  ErrorCode read_record(std::uint64_t n, char* record) override {
    if (ErrorCode e = flush()) return e;
    if (n < cache_first_ || n >= cache_first_ + cache_count_) {
      if (ErrorCode e = load_cache(n)) return e;
    }
    std::size_t at = (n - cache_first_) * kRecordLength;
    std::size_t have = cache_bytes_ > at ? std::min(kRecordLength, cache_bytes_ - at) : 0;
    std::memcpy(record, cache_.data() + at, have);
    std::memset(record + have, 0, kRecordLength - have);
    return error_code::kNone;
  }

  ErrorCode write_record(std::uint64_t n, const char* record) override {
    cache_count_ = 0;  // the read-ahead block may now be stale
    if (!pending_.empty() && n != pending_first_ + pending_.size() / kRecordLength) {
      if (ErrorCode e = flush()) return e;
    }
    if (pending_.empty()) pending_first_ = n;
    pending_.append(record, kRecordLength);
    if (pending_.size() >= kBufferSize) return flush();
    return error_code::kNone;
  }

  ErrorCode byte_count(std::uint64_t& bytes) override {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return error_code_from_errno(errno);
    bytes = static_cast<std::uint64_t>(info.st_size);
    if (!pending_.empty()) {
      bytes = std::max<std::uint64_t>(bytes, (pending_first_ - 1) * kRecordLength + pending_.size());
    }
    return error_code::kNone;
  }

  ErrorCode flush() override {
    if (pending_.empty()) return error_code::kNone;
    off_t offset = static_cast<off_t>((pending_first_ - 1) * kRecordLength);
    const char* data = pending_.data();
    std::size_t size = pending_.size();
    ErrorCode result = error_code::kNone;
    while (size > 0) {
      ssize_t n = ::pwrite(fd_, data, size, offset);
      if (n < 0) {
        if (errno == EINTR) continue;
        result = error_code_from_errno(errno);
        break;
      }
      data += n;
      size -= static_cast<std::size_t>(n);
      offset += n;
    }
    pending_.clear();
    return result;
  }

  ErrorCode close() override {
    ErrorCode e = flush();
    ErrorCode c = close_fd(fd_);
    return e != error_code::kNone ? e : c;
  }
  void discard() override {
    pending_.clear();
    close_fd(fd_);
  }

 private:
  ErrorCode load_cache(std::uint64_t n) {
    cache_.resize(kBufferSize);
    cache_first_ = n;
    cache_count_ = kBufferSize / kRecordLength;
    cache_bytes_ = 0;
    off_t offset = static_cast<off_t>((n - 1) * kRecordLength);
    while (cache_bytes_ < cache_.size()) {
      ssize_t got = ::pread(fd_, cache_.data() + cache_bytes_, cache_.size() - cache_bytes_,
                            offset + static_cast<off_t>(cache_bytes_));
      if (got < 0) {
        if (errno == EINTR) continue;
        cache_count_ = 0;
        return error_code_from_errno(errno);
      }
      if (got == 0) break;
      cache_bytes_ += static_cast<std::size_t>(got);
    }
    return error_code::kNone;
  }

  int fd_;
  std::string pending_;
  std::uint64_t pending_first_ = 0;
  std::vector<char> cache_;
  std::uint64_t cache_first_ = 0;
  std::uint64_t cache_count_ = 0;
  std::size_t cache_bytes_ = 0;
};

class PosixFolderLock : public FolderLock {
 public:
  explicit PosixFolderLock(int fd) : fd_(fd) {}
  ~PosixFolderLock() override { close_fd(fd_); }  // closing drops the lock

 private:
  int fd_;
};

}  // namespace

ErrorCode error_code_from_errno(int error_number) {
  ErrorCode code = error_code_for(error_number);
  note_system_reason(error_number, code);
  return code;
}

ErrorCode error_code_for(int error_number) {
  switch (error_number) {
    case ENOENT: return error_code::kFileNotFound;
    case ENOTDIR: return error_code::kPathNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return error_code::kDiskFull;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:  // an exclusive creation found something at the name
    case ELOOP:   // ... or a link there
    case ETXTBSY:
    case EBUSY: return error_code::kPathFileAccessError;
    case EROFS: return error_code::kPermissionDenied;
    case EMFILE:
    case ENFILE: return error_code::kTooManyFiles;
    case EIO: return error_code::kDeviceIoError;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ: return error_code::kBadFileName;
    case ENOMEM: return error_code::kOutOfMemory;
    case ENXIO:
    case ENODEV: return error_code::kDiskNotReady;
    default: return error_code::kUnknownSystemError;
  }
}

std::string PosixFileSystem::full(const std::string& path) const {
  if (base_.empty() || (!path.empty() && path.front() == '/')) return path.empty() ? "." : path;
  return path.empty() ? base_ : base_ + "/" + path;
}

ErrorCode PosixFileSystem::open_error(int error_number, const std::string& path) {
  if (error_number == ENOENT) {
    std::string parent = host_parent(path);
    if (!parent.empty() && kind(parent) != PathKind::kDirectory) {
      note_system_reason(error_number, error_code::kPathNotFound);
      return error_code::kPathNotFound;
    }
  }
  return error_code_from_errno(error_number);
}

// Opened without waiting: open() itself would wait on a FIFO that nobody
// writes to. Only a regular file is kept: a FIFO or a terminal would wait in
// every read, a device such as /dev/zero would read on without end.
ErrorCode PosixFileSystem::open_regular_file(const std::string& path, int& fd) {
  const std::string host = full(path);
  fd = ::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat info {};
  if (fd < 0) {
    const int error_number = errno;
    // A socket cannot be opened at all (ENXIO); it is no regular file either.
    if (error_number != ENOENT && ::stat(host.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
      note_refusal_reason(kNotARegularFile, error_code::kPathFileAccessError);
      return error_code::kPathFileAccessError;
    }
    return open_error(error_number, path);
  }
  ErrorCode code = error_code::kNone;
  if (::fstat(fd, &info) != 0) {
    code = error_code_from_errno(errno);
  } else if (!S_ISREG(info.st_mode)) {
    code = error_code::kPathFileAccessError;
    note_refusal_reason(kNotARegularFile, code);
  } else {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) code = error_code_from_errno(errno);
  }
  if (code != error_code::kNone) close_fd(fd);
  return code;
}

// A new file: O_EXCL and O_NOFOLLOW fail on anything already at the name,
// so a link planted there is never followed and nothing there is written over.
ErrorCode PosixFileSystem::create_new_file(const std::string& path, int access, int& fd) {
  fd = ::open(full(path).c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  return fd < 0 ? open_error(errno, path) : error_code::kNone;
}

ErrorCode PosixFileSystem::open_input(const std::string& path, std::unique_ptr<InputFile>& file) {
  int fd = -1;
  if (ErrorCode e = open_regular_file(path, fd)) return e;
  file = std::make_unique<PosixInput>(fd);
  return error_code::kNone;
}

ErrorCode PosixFileSystem::open_output(const std::string& path, std::unique_ptr<OutputFile>& file) {
  int fd = -1;
  if (ErrorCode e = create_new_file(path, O_WRONLY, fd)) return e;
  file = std::make_unique<PosixOutput>(fd);
  return error_code::kNone;
}

ErrorCode PosixFileSystem::open_records(const std::string& path, bool writable,
                                        std::unique_ptr<RecordFile>& file) {
  int fd = -1;
  if (ErrorCode e = writable ? create_new_file(path, O_RDWR, fd) : open_regular_file(path, fd)) return e;
  file = std::make_unique<PosixRecords>(fd);
  return error_code::kNone;
}

ErrorCode PosixFileSystem::remove(const std::string& path) {
  if (::unlink(full(path).c_str()) != 0) return open_error(errno, path);
  return error_code::kNone;
}

ErrorCode PosixFileSystem::rename(const std::string& from, const std::string& to) {
  const std::string host = full(from);
  struct stat info {};
  if (::lstat(host.c_str(), &info) != 0) return open_error(errno, from);
  // A folder of that name is the user's, not an earlier output: it stays.
  if (S_ISDIR(info.st_mode)) {
    note_system_reason(EISDIR, error_code::kPathFileAccessError);
    return error_code::kPathFileAccessError;
  }
  if (::rename(host.c_str(), full(to).c_str()) != 0) return open_error(errno, from);
  return error_code::kNone;
}

PathKind PosixFileSystem::kind(const std::string& path) {
  struct stat info {};
  if (::stat(full(path).c_str(), &info) != 0) return PathKind::kMissing;
  return S_ISDIR(info.st_mode) ? PathKind::kDirectory : PathKind::kFile;
}

ErrorCode PosixFileSystem::list_directory(const std::string& path, std::vector<std::string>& names) {
  DIR* dir = ::opendir(full(path).c_str());
  if (dir == nullptr) return open_error(errno, path);
  names.clear();
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(dir);
  return error_code::kNone;
}

ErrorCode PosixFileSystem::lock_folder(std::unique_ptr<FolderLock>& lock) {
  lock.reset();
  int fd = ::open(full("").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return error_code_from_errno(errno);
  int result = 0;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    int error_number = errno;
    close_fd(fd);
    if (error_number == EWOULDBLOCK) return error_code::kNone;
    // No locks on this file system: the conversion goes on unguarded.
    if (error_number == ENOLCK || error_number == EOPNOTSUPP || error_number == ENOSYS) {
      lock = std::make_unique<FolderLock>();
      return error_code::kNone;
    }
    return error_code_from_errno(error_number);
  }
  lock = std::make_unique<PosixFolderLock>(fd);
  return error_code::kNone;
}

}  // namespace lum
