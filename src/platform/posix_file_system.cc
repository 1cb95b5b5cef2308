#include "platform/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/system_reason.h"

#include "platform/buffered_line_reader.h"
#include "platform/errno_codes.h"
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

// A staged output goes to the disk before it takes its name (sync_fd).
// Its bytes are handed to the disk as they are written, some megabytes at a
// time, so that the writing to the disk overlaps the conversion's work and
// the final fsync waits for little. Only a hint: its failures are the
// fsync's to report.
class WriteBehind {
 public:
  // The bytes up to `end` have been written to `fd`.
  void written(int fd, std::uint64_t end) {
#if defined(__linux__) && defined(SYNC_FILE_RANGE_WRITE)
    if (end < started_ + kStep) return;
    ::sync_file_range(fd, static_cast<off_t>(started_), static_cast<off_t>(end - started_), SYNC_FILE_RANGE_WRITE);
    started_ = end;
#else
    (void)fd;
    (void)end;
#endif
  }

 private:
  static constexpr std::uint64_t kStep = std::uint64_t{8} << 20;
  std::uint64_t started_ = 0;
};

ErrorCode sync_fd(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return error_code_from_errno(errno);
  }
  return error_code::kNone;
}

FileState state_of(const struct stat& info) {
  FileState state;
  state.identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  state.size = static_cast<std::uint64_t>(info.st_size);
  state.modified_ns = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  state.changed_ns = static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
  state.links = static_cast<std::uint64_t>(info.st_nlink);
  state.special = !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode) && !S_ISLNK(info.st_mode);
  return state;
}

FileIdentity identity_of_fd(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return {};
  return state_of(info).identity;
}

// True when `path` (not followed) is still the file `identity` names.
bool still_names(const std::string& path, const FileIdentity& identity) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && state_of(info).identity == identity;
}

// The temporary file of a staged output and the steps that give it its
// name. Where the system has unnamed files (O_TMPFILE) it has no name while
// it is written, so that nothing is left of it however the run ends; it is
// linked at publishing under a hidden name and renamed at once. Elsewhere
// it is created under that hidden name, "." + the output's name +
// ".lumtmp-" + six random characters, which is never an output's name, so
// no run takes another run's temporary file for an earlier output to back up.
class Staging {
 public:
  explicit Staging(bool named_only = false) : named_only_(named_only) {}

  // Creates the temporary file for `final_path` (a full host path); gives
  // the system's error number of a failure, else 0.
  int create(const std::string& final_path, int access, int& fd) {
    final_ = final_path;
    const std::string folder = host_parent(final_path);
    if (host_leaf(final_path).size() > NAME_MAX) return ENAMETOOLONG;
    remove_leftovers();
#if defined(O_TMPFILE)
    // Any refusal goes on to the named way, which tells it in its own words.
    if (!named_only_) {
      fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | access | O_CLOEXEC, 0666);
      if (fd >= 0) {
        identity_ = identity_of_fd(fd);
        staged_ = true;
        unnamed_ = true;
        temporary_ = hidden_name();
        return 0;
      }
    }
#endif
    for (int attempt = 0; attempt < 100; ++attempt) {
      temporary_ = hidden_name();
      fd = ::open(temporary_.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd >= 0) {
        identity_ = identity_of_fd(fd);
        staged_ = true;
        return 0;
      }
      if (errno != EEXIST) break;
    }
    const int error_number = errno;
    temporary_.clear();
    return error_number;
  }

  // Published once the owner's flush (`flushed`) succeeded.
  ErrorCode publish_flushed(ErrorCode flushed, int fd) {
    if (!pending()) return error_code::kBadFileMode;
    return flushed != error_code::kNone ? flushed : publish(fd);
  }

  // fsync, the earlier file kept as NAME~, the unnamed file linked, the
  // rename, the folder's fsync. A failure before the rename leaves the name
  // as it was.
  ErrorCode publish(int fd) {
    if (ErrorCode e = sync_fd(fd)) return e;
    struct stat info {};
    bool moved_away = false;
    const std::string backup = final_ + "~";
    if (::lstat(final_.c_str(), &info) == 0) {
      // A folder of that name is the user's, not an earlier output.
      if (S_ISDIR(info.st_mode)) return error_code::kPathFileAccessError;
      // The new file is read by whoever could read the earlier one, and no
      // one else: a data file kept private stays private.
      if (S_ISREG(info.st_mode) && ::fchmod(fd, info.st_mode & 07777) != 0) return error_code_from_errno(errno);
      // The backup is a second name of the earlier file, so that the name
      // holds the earlier file or the new one at every moment, even if the
      // run dies in between. Where the file system has no hard links the
      // earlier file is moved to the backup's name instead.
      if (ErrorCode e = link_as_backup(backup, moved_away)) return e;
    }
    // Named only now, so that just the instant before the rename has a
    // name to leave behind.
    ErrorCode named = unnamed_ ? give_name(fd) : error_code::kNone;
    if (named != error_code::kNone || ::rename(temporary_.c_str(), final_.c_str()) != 0) {
      const ErrorCode failure = named != error_code::kNone ? named : error_code_from_errno(errno);
      if (moved_away) ::rename(backup.c_str(), final_.c_str());
      return failure;
    }
    staged_ = false;
    temporary_.clear();
    // The file has its name: the run has succeeded, whatever follows.
    late_ = sync_folder();
    return error_code::kNone;
  }

  // Gives the earlier file at the output's name the backup's name too: a
  // link under a temporary name, renamed over an older backup.
  ErrorCode link_as_backup(const std::string& backup, bool& moved_away) {
    std::string linked = temporary_ + "~";
    if (::link(final_.c_str(), linked.c_str()) == 0) {
      if (::rename(linked.c_str(), backup.c_str()) == 0) {
        // Where the backup already was this file, rename() leaves both names.
        ::unlink(linked.c_str());
        return error_code::kNone;
      }
      const int error_number = errno;
      ::unlink(linked.c_str());
      return error_code_from_errno(error_number);
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EXDEV && errno != EMLINK) {
      return error_code_from_errno(errno);
    }
    if (::rename(final_.c_str(), backup.c_str()) != 0) return error_code_from_errno(errno);
    moved_away = true;
    return error_code::kNone;
  }

  // Removes the temporary file if its name still is the file created; an
  // unnamed one goes with its descriptor.
  void remove_temporary() {
    if (staged_ && !unnamed_ && still_names(temporary_, identity_)) ::unlink(temporary_.c_str());
    staged_ = false;
    temporary_.clear();
  }

  bool pending() const { return staged_; }
  const FileIdentity& identity() const { return identity_; }
  ErrorCode late_failure() const { return late_; }

 private:
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static constexpr std::size_t kRandomCharacters = 6;

  // "." + the output's name (cut to leave room) + ".lumtmp-", the hidden
  // names' common part.
  std::string hidden_prefix() const {
    const std::string leaf = host_leaf(final_);
    constexpr std::size_t kSuffix = 15;  // ".lumtmp-", six characters and the backup link's "~"
    const std::string kept = leaf.substr(0, std::min(leaf.size(), std::size_t{NAME_MAX} - 1 - kSuffix));
    // Formed by appending: GCC 12 at -O3 misjudges "literal" + std::string.
    std::string name(1, '.');
    name.append(kept).append(".lumtmp-");
    return name;
  }

  std::string in_folder(const std::string& name) const {
    const std::string folder = host_parent(final_);
    std::string path = folder.empty() ? std::string() : folder == "/" ? std::string("/") : folder + "/";
    return path.append(name);
  }

  // The prefix and six random characters, beside the output.
  std::string hidden_name() const { return in_folder(hidden_prefix() + random_characters()); }

  // A run killed in the instant between the naming and the renaming of its
  // output (or anywhere, where files cannot be unnamed) leaves its hidden
  // file, or the backup's link beside it. The folder's lock, held by every
  // conversion that writes into it, says that no other run is writing the
  // output now: this one removes what another left of it.
  void remove_leftovers() const {
    const std::string folder = host_parent(final_);
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return;
    const std::string prefix = hidden_prefix();
    std::vector<std::string> left;
    while (dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (!name.starts_with(prefix)) continue;
      std::string_view rest = name.substr(prefix.size());
      if (rest.ends_with('~')) rest.remove_suffix(1);
      if (rest.size() == kRandomCharacters && rest.find_first_not_of(kAlphabet) == std::string_view::npos) {
        left.emplace_back(name);
      }
    }
    ::closedir(dir);
    for (const std::string& name : left) {
      const std::string path = in_folder(name);
      struct stat info {};
      if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(path.c_str());
    }
  }

  // Links the unnamed file under a fresh hidden name, through its
  // descriptor's name in /proc, else (without /proc) by the descriptor.
  ErrorCode give_name(int fd) {
    const std::string by_descriptor = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt, temporary_ = hidden_name()) {
      int linked = ::linkat(AT_FDCWD, by_descriptor.c_str(), AT_FDCWD, temporary_.c_str(), AT_SYMLINK_FOLLOW);
      int error_number = errno;
      if (linked != 0 && error_number == ENOENT && ::access("/proc/self/fd", X_OK) != 0) {
        linked = ::linkat(fd, "", AT_FDCWD, temporary_.c_str(), AT_EMPTY_PATH);
        error_number = errno;
      }
      if (linked == 0) {
        unnamed_ = false;
        return error_code::kNone;
      }
      if (error_number != EEXIST) return error_code_from_errno(error_number);
    }
    return error_code_from_errno(EEXIST);
  }

  static std::string random_characters() {
    unsigned char bytes[kRandomCharacters] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
      static unsigned counter = 0;
      unsigned seed = static_cast<unsigned>(::getpid()) * 2654435761u + ++counter;
      for (unsigned char& b : bytes) b = static_cast<unsigned char>(seed >>= 5);
    }
    std::string text;
    for (unsigned char b : bytes) text += kAlphabet[b % (sizeof kAlphabet - 1)];
    return text;
  }

  // The rename lives in the folder: it is on the disk once the folder is.
  // A folder that cannot be opened for reading cannot be synced either.
  ErrorCode sync_folder() {
    std::string folder = host_parent(final_);
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return error_code::kNone;
    ErrorCode e = sync_fd(fd);
    close_fd(fd);
    // Some file systems cannot sync a folder at all.
    return e == error_code_from_errno(EINVAL) ? error_code::kNone : e;
  }

  bool named_only_;
  bool staged_ = false;   // created and not yet published nor removed
  bool unnamed_ = false;  // an O_TMPFILE file not linked yet
  std::string final_;
  std::string temporary_;  // its hidden name (for an unnamed file: the one it will take)
  FileIdentity identity_;
  ErrorCode late_ = error_code::kNone;
};

// An opened input file, shared by its readers; closed with the last one.
struct OpenFile {
  explicit OpenFile(int descriptor) : fd(descriptor) {}
  ~OpenFile() { close_fd(fd); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd;
};

// Each reader keeps its own position: the readers of one source do not
// move each other. It reads with read(), so that the descriptor's position
// shows how far the reading has come, and seeks first where another reader
// moved it.
class PosixInput : public BufferedLineReader {
 public:
  explicit PosixInput(std::shared_ptr<OpenFile> file) : BufferedLineReader(kBufferSize), file_(std::move(file)) {}
  ErrorCode close() override {
    file_.reset();
    return error_code::kNone;
  }

 protected:
  ErrorCode fill(char* buffer, std::size_t capacity, std::size_t& got) override {
    got = 0;
    if (!file_) return error_code::kBadFileNameOrNumber;
    if (::lseek(file_->fd, 0, SEEK_CUR) != offset_ && ::lseek(file_->fd, offset_, SEEK_SET) != offset_) {
      return error_code_from_errno(errno);
    }
    for (;;) {
      ssize_t n = ::read(file_->fd, buffer, capacity);
      if (n >= 0) {
        got = static_cast<std::size_t>(n);
        offset_ += n;
        return error_code::kNone;
      }
      if (errno != EINTR) return error_code_from_errno(errno);
    }
  }

 private:
  std::shared_ptr<OpenFile> file_;
  off_t offset_ = 0;
};

class PosixOutput : public OutputFile {
 public:
  explicit PosixOutput(int fd) : fd_(fd), buffer_(new char[kBufferSize]), identity_(identity_of_fd(fd)) {}
  PosixOutput(int fd, Staging staging) : PosixOutput(fd) { staging_ = std::move(staging); }
  ~PosixOutput() override { discard(); }

  // Lines are copied into a fixed buffer: a conversion writes millions of
  // short lines, so each costs one copy and two stores.
  ErrorCode write_line(std::string_view line) override {
    if (used_ + line.size() + 2 > kBufferSize) {
      if (ErrorCode e = flush()) return e;
      if (line.size() + 2 > kBufferSize) {
        if (ErrorCode e = write_all(fd_, line.data(), line.size())) return e;
        written_ += line.size() + 2;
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
    written_ += used_;
    used_ = 0;
    if (e == error_code::kNone && staging_.pending()) write_behind_.written(fd_, written_);
    return e;
  }
  ErrorCode close() override {
    if (staging_.pending()) {
      discard();
      return error_code::kNone;
    }
    ErrorCode e = flush();
    ErrorCode c = close_fd(fd_);
    return e != error_code::kNone ? e : c;
  }
  void discard() override {
    used_ = 0;
    close_fd(fd_);
    staging_.remove_temporary();
  }
  ErrorCode publish() override {
    if (ErrorCode e = staging_.publish_flushed(flush(), fd_)) {
      discard();
      return e;
    }
    close_fd(fd_);  // the file is in place; a failed close cannot undo that
    return error_code::kNone;
  }
  ErrorCode late_failure() const override { return staging_.late_failure(); }
  FileIdentity identity() const override { return identity_; }

 private:
  int fd_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  std::uint64_t written_ = 0;
  FileIdentity identity_;
  Staging staging_;
  WriteBehind write_behind_;
};

// Records written one after the other are gathered into one write; reads
// come from a block read ahead. Both keep to what is on disk plus what is
// pending, so reads see earlier writes. Writable records are staged; read
// only ones read a shared source.
class PosixRecords : public RecordFile {
 public:
  PosixRecords(int fd, Staging staging) : owned_fd_(fd), fd_(fd), staging_(std::move(staging)) {}
  explicit PosixRecords(std::shared_ptr<OpenFile> source) : source_(std::move(source)), fd_(source_->fd) {}
  ~PosixRecords() override { discard(); }

  ErrorCode read_record(std::uint64_t n, char* record) override {
    if (fd_ < 0) return error_code::kBadFileNameOrNumber;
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
    if (owned_fd_ < 0) return error_code::kBadFileMode;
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
    if (result == error_code::kNone && staging_.pending())
      write_behind_.written(fd_, static_cast<std::uint64_t>(offset));
    return result;
  }

  ErrorCode close() override {
    if (staging_.pending()) {
      discard();
      return error_code::kNone;
    }
    ErrorCode e = flush();
    ErrorCode c = close_fd(owned_fd_);
    source_.reset();
    fd_ = -1;
    return e != error_code::kNone ? e : c;
  }
  void discard() override {
    pending_.clear();
    close_fd(owned_fd_);
    source_.reset();
    fd_ = -1;
    staging_.remove_temporary();
  }
  ErrorCode publish() override {
    if (ErrorCode e = staging_.publish_flushed(flush(), owned_fd_)) {
      discard();
      return e;
    }
    fd_ = -1;
    close_fd(owned_fd_);  // the file is in place; a failed close cannot undo that
    return error_code::kNone;
  }
  ErrorCode late_failure() const override { return staging_.late_failure(); }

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

  int owned_fd_ = -1;  // a staged file's own descriptor
  std::shared_ptr<OpenFile> source_;
  int fd_;
  Staging staging_;
  WriteBehind write_behind_;
  std::string pending_;
  std::uint64_t pending_first_ = 0;
  std::vector<char> cache_;
  std::uint64_t cache_first_ = 0;
  std::uint64_t cache_count_ = 0;
  std::size_t cache_bytes_ = 0;
};

class PosixSource : public InputSource {
 public:
  explicit PosixSource(int fd) : file_(std::make_shared<OpenFile>(fd)) {}
  ErrorCode read_lines(std::unique_ptr<InputFile>& file) override {
    // A new reader starts at the beginning, and so does the descriptor.
    if (::lseek(file_->fd, 0, SEEK_SET) != 0) return error_code_from_errno(errno);
    file = std::make_unique<PosixInput>(file_);
    return error_code::kNone;
  }
  ErrorCode read_records(std::unique_ptr<RecordFile>& file) override {
    file = std::make_unique<PosixRecords>(file_);
    return error_code::kNone;
  }
  ErrorCode state(FileState& state) override {
    struct stat info {};
    if (::fstat(file_->fd, &info) != 0) return error_code_from_errno(errno);
    state = state_of(info);
    return error_code::kNone;
  }

 private:
  std::shared_ptr<OpenFile> file_;
};

// The folders' lock files, each locked; closing them drops the locks.
class PosixFolderLock : public FolderLock {
 public:
  ~PosixFolderLock() override {
    for (int& fd : fds_) close_fd(fd);
  }
  std::vector<int> fds_;
};

}  // namespace

std::string PosixFileSystem::full(const std::string& path) const {
  if (base_.empty() || (!path.empty() && path.front() == '/')) return path.empty() ? "." : path;
  return path.empty() ? base_ : base_ + "/" + path;
}

ErrorCode PosixFileSystem::open_error(int error_number, const std::string& path) {
  if (error_number == ENOENT) {
    std::string parent = host_parent(path);
    if (!parent.empty() && kind(parent) != PathKind::kDirectory) {
      return with_system_error(error_code::kPathNotFound, error_number);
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
      return with_words(error_code::kPathFileAccessError, kNotARegularFile);
    }
    return open_error(error_number, path);
  }
  ErrorCode code = error_code::kNone;
  if (::fstat(fd, &info) != 0) {
    code = error_code_from_errno(errno);
  } else if (!S_ISREG(info.st_mode)) {
    code = with_words(error_code::kPathFileAccessError, kNotARegularFile);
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

ErrorCode PosixFileSystem::open_source(const std::string& path, std::shared_ptr<InputSource>& source) {
  int fd = -1;
  if (ErrorCode e = open_regular_file(path, fd)) return e;
  source = std::make_shared<PosixSource>(fd);
  return error_code::kNone;
}

ErrorCode PosixFileSystem::open_output(const std::string& path, std::unique_ptr<OutputFile>& file) {
  int fd = -1;
  if (ErrorCode e = create_new_file(path, O_WRONLY, fd)) return e;
  file = std::make_unique<PosixOutput>(fd);
  return error_code::kNone;
}

ErrorCode PosixFileSystem::stage_output(const std::string& path, std::unique_ptr<OutputFile>& file) {
  Staging staging(named_staging_);
  int fd = -1;
  if (int error_number = staging.create(full(path), O_WRONLY, fd)) return open_error(error_number, path);
  file = std::make_unique<PosixOutput>(fd, std::move(staging));
  return error_code::kNone;
}

ErrorCode PosixFileSystem::stage_records(const std::string& path, std::unique_ptr<RecordFile>& file) {
  Staging staging(named_staging_);
  int fd = -1;
  if (int error_number = staging.create(full(path), O_RDWR, fd)) return open_error(error_number, path);
  file = std::make_unique<PosixRecords>(fd, std::move(staging));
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
    return with_system_error(error_code::kPathFileAccessError, EISDIR);
  }
  if (::rename(host.c_str(), full(to).c_str()) != 0) return open_error(errno, from);
  return error_code::kNone;
}

PathKind PosixFileSystem::kind(const std::string& path) {
  struct stat info {};
  if (::stat(full(path).c_str(), &info) != 0) return PathKind::kMissing;
  return S_ISDIR(info.st_mode) ? PathKind::kDirectory : PathKind::kFile;
}

ErrorCode PosixFileSystem::state(const std::string& path, bool follow_link, FileState& state) {
  struct stat info {};
  const std::string host = full(path);
  if ((follow_link ? ::stat(host.c_str(), &info) : ::lstat(host.c_str(), &info)) != 0) {
    return open_error(errno, path);
  }
  state = state_of(info);
  return error_code::kNone;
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

namespace {

constexpr const char* kLockFileNotRegular = "its lock file .lumconvert.lock is not a regular file";
constexpr const char* kLockFileIsALink = "its lock file .lumconvert.lock is a link";

bool no_such_folder(int error_number) {
  return error_number == ENOENT || error_number == ENOTDIR || error_number == ENAMETOOLONG;
}

// flock without waiting: true when held; false with errno set otherwise.
bool try_flock(int fd) {
  int result = 0;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

// The folder's lock file, `folder/.lumconvert.lock`: opened without
// following a link and without waiting (a FIFO would wait in open), for
// writing, else for reading (another user's may be only readable), and
// kept only when it is a regular file. -1 with `code` set otherwise; a
// missing folder gives kNone there, for there is nothing to guard in it.
int open_lock_file(const std::string& folder, ErrorCode& code) {
  const std::string path = (folder == "/" ? std::string() : folder) + "/" + kLockFileName;
  code = error_code::kNone;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  int error_number = errno;
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == EISDIR || errno == ENXIO)) {
    fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // A lock file that could not be made in a folder that is there: that first failure.
    if (fd < 0 && errno != ENOENT) error_number = errno;
  }
  if (fd < 0) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
      code = with_words(error_code::kPathFileAccessError, kLockFileIsALink);
    } else if (::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
      // A socket cannot be opened at all.
      code = with_words(error_code::kPathFileAccessError, kLockFileNotRegular);
    } else if (!no_such_folder(error_number)) {
      code = error_code_from_errno(error_number);
    }
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    code = with_words(error_code::kPathFileAccessError, kLockFileNotRegular);
    close_fd(fd);
    return -1;
  }
  return fd;
}

// What locks a folder: on Linux the folder itself, opened for reading, so
// that no lock file is left in it; elsewhere its lock file. -1 as above.
int open_lock_target(const std::string& folder, bool lock_file, ErrorCode& code) {
#if defined(__linux__)
  if (!lock_file) {
    code = error_code::kNone;
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && !no_such_folder(errno)) code = error_code_from_errno(errno);
    return fd;
  }
#else
  (void)lock_file;
#endif
  return open_lock_file(folder, code);
}

}  // namespace

ErrorCode PosixFileSystem::lock_folders(const std::vector<std::string>& folders, std::unique_ptr<FolderLock>& lock) {
  lock.reset();
  struct Held {
    FileIdentity identity;
    int fd;
    std::string folder;
  };
  auto held = std::make_unique<PosixFolderLock>();
  std::vector<Held> files;
  auto release = [&] {
    for (Held& h : files) close_fd(h.fd);
  };
  auto add = [&](int fd, const std::string& folder) {
    FileIdentity identity = identity_of_fd(fd);
    if (std::any_of(files.begin(), files.end(), [&](const Held& h) { return h.identity == identity; })) {
      close_fd(fd);
    } else {
      files.push_back({identity, fd, folder});
    }
  };
  for (const std::string& folder : folders) {
    const std::string host = folder.empty() ? full(".") : full(folder);
    ErrorCode code = error_code::kNone;
    const int fd = open_lock_target(host, lock_files_, code);
    if (code != error_code::kNone) {
      release();
      return code;
    }
    // Nothing can be written into a folder that is not there (a file in
    // its path, a name too long): its outputs fail on their own.
    if (fd >= 0) add(fd, host);
  }
  // One order for everyone: by the identities of what is locked.
  std::sort(files.begin(), files.end(), [](const Held& a, const Held& b) {
    return a.identity.device != b.identity.device ? a.identity.device < b.identity.device
                                                  : a.identity.inode < b.identity.inode;
  });
  for (std::size_t k = 0; k < files.size(); ++k) {
    Held& h = files[k];
    if (try_flock(h.fd)) continue;
    int error_number = errno;
    if (error_number == EWOULDBLOCK) {
      release();
      return error_code::kNone;
    }
    // A folder whose file system cannot lock a folder opened for reading
    // (NFS takes only locks on files opened for writing) is locked by its
    // lock file, as by every program on that file system.
    if (!lock_files_ && (error_number == EBADF || error_number == ENOLCK || error_number == EOPNOTSUPP)) {
      ErrorCode code = error_code::kNone;
      const int fd = open_lock_file(h.folder, code);
      if (fd < 0) {
        release();
        return code != error_code::kNone ? code : error_code_from_errno(error_number);
      }
      close_fd(h.fd);
      h.fd = fd;
      if (try_flock(h.fd)) continue;
      error_number = errno;
      if (error_number == EWOULDBLOCK) {
        release();
        return error_code::kNone;
      }
    }
    // No lock can be taken: the conversion does not start.
    release();
    return error_code_from_errno(error_number);
  }
  for (Held& h : files) held->fds_.push_back(h.fd);
  lock = std::move(held);
  return error_code::kNone;
}

}  // namespace lum
