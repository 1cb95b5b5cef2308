// The host's files on Windows, behind the same class as on POSIX systems:
// CreateFileW and friends, names UTF-8 inside the program and UTF-16 at the
// system, "/" and "\" both separators.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/buffered_line_reader.h"
#include "platform/host_path.h"
#include "platform/posix_file_system.h"
#include "platform/system_reason.h"
#include "platform/windows_error.h"
#include "platform/windows_text.h"

namespace lum {
namespace {

constexpr const char* kNotARegularFile = "not a regular file";
constexpr std::size_t kBufferSize = 64 * 1024;
// The largest piece one ReadFile or WriteFile is given.
constexpr std::size_t kLargestTransfer = 1u << 30;

// Every opening lets others read, write, rename and delete the file, as
// POSIX does: a name removed or replaced under a run leaves the run its
// opened file, and a change is told as a changed input.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h) {}
  Handle(Handle&& other) noexcept : h_(other.h_) { other.h_ = INVALID_HANDLE_VALUE; }
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      close();
      h_ = other.h_;
      other.h_ = INVALID_HANDLE_VALUE;
    }
    return *this;
  }
  ~Handle() { close(); }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  ErrorCode close() {
    if (!valid()) return error_code::kNone;
    const BOOL closed = ::CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
    return closed ? error_code::kNone : error_code_from_windows(::GetLastError());
  }

 private:
  HANDLE h_ = INVALID_HANDLE_VALUE;
};

OVERLAPPED at_offset(std::uint64_t offset) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  where.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return where;
}

// Reads at `offset` (a shared handle: every reader keeps its own position).
ErrorCode read_at(HANDLE h, std::uint64_t offset, char* buffer, std::size_t capacity, std::size_t& got) {
  got = 0;
  OVERLAPPED where = at_offset(offset);
  DWORD read = 0;
  if (!::ReadFile(h, buffer, static_cast<DWORD>(std::min(capacity, kLargestTransfer)), &read, &where)) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_HANDLE_EOF) return error_code::kNone;
    return error_code_from_windows(error);
  }
  got = read;
  return error_code::kNone;
}

// Writes all of it at `offset`, or at the file's position when `offset` is
// null.
ErrorCode write_all(HANDLE h, const char* data, std::size_t size, const std::uint64_t* offset = nullptr) {
  std::uint64_t at = offset != nullptr ? *offset : 0;
  while (size > 0) {
    DWORD wrote = 0;
    const DWORD piece = static_cast<DWORD>(std::min(size, kLargestTransfer));
    OVERLAPPED where = at_offset(at);
    if (!::WriteFile(h, data, piece, &wrote, offset != nullptr ? &where : nullptr)) {
      return error_code_from_windows(::GetLastError());
    }
    data += wrote;
    size -= wrote;
    at += wrote;
  }
  return error_code::kNone;
}

std::int64_t nanoseconds(const FILETIME& time) {
  const std::uint64_t ticks = (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
  return static_cast<std::int64_t>(ticks) * 100;
}

FileState state_of(const BY_HANDLE_FILE_INFORMATION& info) {
  FileState state;
  state.identity = {info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  state.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  state.modified_ns = nanoseconds(info.ftLastWriteTime);
  state.links = info.nNumberOfLinks;
  return state;
}

ErrorCode state_of_handle(HANDLE h, FileState& state) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(h, &info)) return error_code_from_windows(::GetLastError());
  state = state_of(info);
  // The change time, which no one sets back: NTFS keeps it, FAT does not
  // (then it stays 0 and only the rest tells a change).
  FILE_BASIC_INFO basic{};
  if (::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) {
    state.changed_ns = static_cast<std::int64_t>(basic.ChangeTime.QuadPart) * 100;
  }
  return error_code::kNone;
}

FileIdentity identity_of_handle(HANDLE h) {
  FileState state;
  if (state_of_handle(h, state) != error_code::kNone) return {};
  return state.identity;
}

// The system's name: UTF-16, "/" as "\" (a name given to the system keeps
// its "\\?\" prefix only with "\").
bool system_name(const std::string& path, std::wstring& wide) {
  if (!widen(path, wide)) return false;
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  return true;
}

// An entry's attributes without following it; false when nothing is there.
bool attributes_of(const std::wstring& name, DWORD& attributes) {
  attributes = ::GetFileAttributesW(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES;
}

bool is_directory(const std::wstring& name) {
  DWORD attributes = 0;
  return attributes_of(name, attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A name that is no valid UTF-8 names no file on Windows.
ErrorCode bad_name() { return with_windows_error(error_code::kBadFileName, ERROR_NO_UNICODE_TRANSLATION); }

// Opens what is at the name for its information only.
Handle open_for_information(const std::wstring& name, bool follow_link) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow_link ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  return Handle(::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr));
}

// A new file, created exclusively: whatever is at the name, a link included,
// makes it fail. DELETE access, so that a staged file can be removed through
// its handle, whatever name it has by then.
// The system's error number of a failure, else 0.
DWORD create_new(const std::wstring& name, DWORD access, Handle& file) {
  file = Handle(::CreateFileW(name.c_str(), access | DELETE, kShareAll, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  return file.valid() ? 0 : ::GetLastError();
}

// Removes the file through its handle: the file created, never another that
// took its name meanwhile.
void delete_through(HANDLE h) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  ::SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition);
}

std::string random_characters() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static unsigned counter = 0;
  LARGE_INTEGER now{};
  ::QueryPerformanceCounter(&now);
  std::uint64_t seed = static_cast<std::uint64_t>(now.QuadPart) * 0x9E3779B97F4A7C15u ^
                       (std::uint64_t{::GetCurrentProcessId()} << 20) ^ ++counter;
  std::string text;
  for (int i = 0; i < 6; ++i) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    text += kAlphabet[(seed >> 33) % (sizeof kAlphabet - 1)];
  }
  return text;
}

// The temporary file of a staged output and the steps that give it its
// name: "." + the output's name + ".lumtmp-" + six random characters, in
// the output's folder, never an output's name.
class Staging {
 public:
  ErrorCode create(const std::string& final_path, DWORD access, Handle& file) {
    if (!system_name(final_path, final_)) return bad_name();
    const std::string folder = host_parent(final_path);
    const std::string leaf = host_leaf(final_path);
    constexpr std::size_t kLongestName = 255;
    if (leaf.size() > kLongestName) return error_code_from_windows(ERROR_FILENAME_EXCED_RANGE);
    constexpr std::size_t kSuffix = 15;  // ".lumtmp-", six characters and the backup's "~"
    const std::string kept = leaf.substr(0, std::min(leaf.size(), kLongestName - 1 - kSuffix));
    DWORD error = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = folder.empty() ? std::string() : host_join_folder(folder);
      name.append(".").append(kept).append(".lumtmp-").append(random_characters());
      if (!system_name(name, temporary_)) return bad_name();
      error = create_new(temporary_, access, file);
      if (error == 0) return error_code::kNone;
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    temporary_.clear();
    return error_code_from_windows(error);
  }

  // FlushFileBuffers, the earlier file kept as NAME~, the move over the
  // name (written through). A failure before the move leaves the name as it
  // was; the handle is closed either way, the temporary file removed on
  // failure.
  ErrorCode publish(Handle& file) {
    if (!::FlushFileBuffers(file.get())) return fail(file, error_code_from_windows(::GetLastError()));
    DWORD attributes = 0;
    bool moved_away = false;
    const std::wstring backup = final_ + L"~";
    if (attributes_of(final_, attributes)) {
      // A folder of that name is the user's, not an earlier output.
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return fail(file, with_windows_error(error_code::kPathFileAccessError, ERROR_ACCESS_DENIED));
      }
      // Replacing a file takes it away from whoever has it open without
      // letting it go: such a file is refused before any name changes.
      Handle earlier(::CreateFileW(final_.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
      if (!earlier.valid()) return fail(file, error_code_from_windows(::GetLastError()));
      earlier.close();
      if (ErrorCode e = keep_as_backup(backup, moved_away)) return fail(file, e);
    }
    if (!::MoveFileExW(temporary_.c_str(), final_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      const DWORD error = ::GetLastError();
      if (moved_away) ::MoveFileExW(backup.c_str(), final_.c_str(), MOVEFILE_WRITE_THROUGH);
      return fail(file, error_code_from_windows(error));
    }
    temporary_.clear();
    // The file has its name: the run has succeeded, whatever follows.
    late_ = file.close();
    return error_code::kNone;
  }

  // Gives the earlier file the backup's name too (a hard link, renamed over
  // an older backup), so that the name holds the earlier file or the new
  // one at every moment; where the volume has no hard links it is moved.
  ErrorCode keep_as_backup(const std::wstring& backup, bool& moved_away) {
    const std::wstring linked = temporary_ + L"~";
    if (::CreateHardLinkW(linked.c_str(), final_.c_str(), nullptr)) {
      if (::MoveFileExW(linked.c_str(), backup.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return error_code::kNone;
      }
      const DWORD error = ::GetLastError();
      ::DeleteFileW(linked.c_str());
      return error_code_from_windows(error);
    }
    const DWORD error = ::GetLastError();
    if (error != ERROR_NOT_SUPPORTED && error != ERROR_INVALID_FUNCTION && error != ERROR_NOT_SAME_DEVICE &&
        error != ERROR_TOO_MANY_LINKS) {
      return error_code_from_windows(error);
    }
    if (!::MoveFileExW(final_.c_str(), backup.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return error_code_from_windows(::GetLastError());
    }
    moved_away = true;
    return error_code::kNone;
  }

  // Removes the temporary file (through its handle) and closes it.
  void discard(Handle& file) {
    if (file.valid() && pending()) delete_through(file.get());
    file.close();
    temporary_.clear();
  }

  bool pending() const { return !temporary_.empty(); }
  ErrorCode late_failure() const { return late_; }

 private:
  static std::string host_join_folder(const std::string& folder) {
    const char last = folder.back();
    return last == '/' || last == '\\' || last == ':' ? folder : folder + "/";
  }

  ErrorCode fail(Handle& file, ErrorCode e) {
    discard(file);
    return e;
  }

  std::wstring final_;
  std::wstring temporary_;
  ErrorCode late_ = error_code::kNone;
};

// An opened input file, shared by its readers; closed with the last one.
struct OpenFile {
  explicit OpenFile(Handle handle) : h(std::move(handle)) {}
  Handle h;
};

// Each reader keeps its own position and reads at it.
class WindowsInput : public BufferedLineReader {
 public:
  explicit WindowsInput(std::shared_ptr<OpenFile> file) : BufferedLineReader(kBufferSize), file_(std::move(file)) {}
  ErrorCode close() override {
    file_.reset();
    return error_code::kNone;
  }

 protected:
  ErrorCode fill(char* buffer, std::size_t capacity, std::size_t& got) override {
    got = 0;
    if (!file_) return error_code::kBadFileNameOrNumber;
    if (ErrorCode e = read_at(file_->h.get(), offset_, buffer, capacity, got)) return e;
    offset_ += got;
    return error_code::kNone;
  }

 private:
  std::shared_ptr<OpenFile> file_;
  std::uint64_t offset_ = 0;
};

class WindowsOutput : public OutputFile {
 public:
  explicit WindowsOutput(Handle file)
      : file_(std::move(file)), buffer_(new char[kBufferSize]), identity_(identity_of_handle(file_.get())) {}
  WindowsOutput(Handle file, Staging staging) : WindowsOutput(std::move(file)) { staging_ = std::move(staging); }
  ~WindowsOutput() override { discard(); }

  ErrorCode write_line(std::string_view line) override {
    if (used_ + line.size() + 2 > kBufferSize) {
      if (ErrorCode e = flush()) return e;
      if (line.size() + 2 > kBufferSize) {
        if (ErrorCode e = write_all(file_.get(), line.data(), line.size())) return e;
        return write_all(file_.get(), "\r\n", 2);
      }
    }
    if (!line.empty()) std::memcpy(buffer_.get() + used_, line.data(), line.size());
    used_ += line.size();
    buffer_[used_++] = '\r';
    buffer_[used_++] = '\n';
    return error_code::kNone;
  }
  ErrorCode flush() override {
    if (!file_.valid()) return error_code::kBadFileNameOrNumber;
    // What could not be written is dropped: the error has been reported.
    ErrorCode e = write_all(file_.get(), buffer_.get(), used_);
    used_ = 0;
    return e;
  }
  ErrorCode close() override {
    if (staging_.pending()) {
      discard();
      return error_code::kNone;
    }
    if (!file_.valid()) return error_code::kNone;
    ErrorCode e = flush();
    ErrorCode c = file_.close();
    return e != error_code::kNone ? e : c;
  }
  void discard() override {
    used_ = 0;
    if (staging_.pending()) {
      staging_.discard(file_);
    } else {
      file_.close();
    }
  }
  ErrorCode publish() override {
    if (!staging_.pending()) return error_code::kBadFileMode;
    if (ErrorCode e = flush()) {
      discard();
      return e;
    }
    return staging_.publish(file_);
  }
  ErrorCode late_failure() const override { return staging_.late_failure(); }
  FileIdentity identity() const override { return identity_; }

 private:
  Handle file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  FileIdentity identity_;
  Staging staging_;
};

// Records written one after the other are gathered into one write; reads
// come from a block read ahead, and both keep to what is on disk plus what
// is pending. Writable records are staged; read-only ones read a shared
// source.
class WindowsRecords : public RecordFile {
 public:
  WindowsRecords(Handle file, Staging staging)
      : owned_(std::move(file)), h_(owned_.get()), staging_(std::move(staging)) {}
  explicit WindowsRecords(std::shared_ptr<OpenFile> source) : source_(std::move(source)), h_(source_->h.get()) {}
  ~WindowsRecords() override { discard(); }

  ErrorCode read_record(std::uint64_t n, char* record) override {
    if (h_ == INVALID_HANDLE_VALUE) return error_code::kBadFileNameOrNumber;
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
    if (!owned_.valid()) return error_code::kBadFileMode;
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
    FileState state;
    if (ErrorCode e = state_of_handle(h_, state)) return e;
    bytes = state.size;
    if (!pending_.empty()) {
      bytes = std::max<std::uint64_t>(bytes, (pending_first_ - 1) * kRecordLength + pending_.size());
    }
    return error_code::kNone;
  }

  ErrorCode flush() override {
    if (pending_.empty()) return error_code::kNone;
    const std::uint64_t offset = (pending_first_ - 1) * kRecordLength;
    ErrorCode result = write_all(h_, pending_.data(), pending_.size(), &offset);
    pending_.clear();
    return result;
  }

  ErrorCode close() override {
    if (staging_.pending()) {
      discard();
      return error_code::kNone;
    }
    ErrorCode e = flush();
    ErrorCode c = owned_.close();
    source_.reset();
    h_ = INVALID_HANDLE_VALUE;
    return e != error_code::kNone ? e : c;
  }
  void discard() override {
    pending_.clear();
    if (staging_.pending()) {
      staging_.discard(owned_);
    } else {
      owned_.close();
    }
    source_.reset();
    h_ = INVALID_HANDLE_VALUE;
  }
  ErrorCode publish() override {
    if (!staging_.pending()) return error_code::kBadFileMode;
    if (ErrorCode e = flush()) {
      discard();
      return e;
    }
    h_ = INVALID_HANDLE_VALUE;
    return staging_.publish(owned_);
  }
  ErrorCode late_failure() const override { return staging_.late_failure(); }

 private:
  ErrorCode load_cache(std::uint64_t n) {
    cache_.resize(kBufferSize);
    cache_first_ = n;
    cache_count_ = kBufferSize / kRecordLength;
    cache_bytes_ = 0;
    const std::uint64_t offset = (n - 1) * kRecordLength;
    while (cache_bytes_ < cache_.size()) {
      std::size_t got = 0;
      if (ErrorCode e =
              read_at(h_, offset + cache_bytes_, cache_.data() + cache_bytes_, cache_.size() - cache_bytes_, got)) {
        cache_count_ = 0;
        return e;
      }
      if (got == 0) break;
      cache_bytes_ += got;
    }
    return error_code::kNone;
  }

  Handle owned_;  // a staged file's own handle
  std::shared_ptr<OpenFile> source_;
  HANDLE h_;
  Staging staging_;
  std::string pending_;
  std::uint64_t pending_first_ = 0;
  std::vector<char> cache_;
  std::uint64_t cache_first_ = 0;
  std::uint64_t cache_count_ = 0;
  std::size_t cache_bytes_ = 0;
};

class WindowsSource : public InputSource {
 public:
  explicit WindowsSource(Handle file) : file_(std::make_shared<OpenFile>(std::move(file))) {}
  ErrorCode read_lines(std::unique_ptr<InputFile>& file) override {
    file = std::make_unique<WindowsInput>(file_);
    return error_code::kNone;
  }
  ErrorCode read_records(std::unique_ptr<RecordFile>& file) override {
    file = std::make_unique<WindowsRecords>(file_);
    return error_code::kNone;
  }
  ErrorCode state(FileState& state) override { return state_of_handle(file_->h.get(), state); }

 private:
  std::shared_ptr<OpenFile> file_;
};

// The folders' lock files, each locked; closing them drops the locks.
class WindowsFolderLock : public FolderLock {
 public:
  std::vector<Handle> files_;
};

bool is_absolute(const std::string& path) {
  if (!path.empty() && (path.front() == '/' || path.front() == '\\')) return true;
  const bool drive =
      path.size() >= 2 && path[1] == ':' && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return drive;
}

}  // namespace

std::string PosixFileSystem::full(const std::string& path) const {
  if (base_.empty() || is_absolute(path)) return path.empty() ? "." : path;
  return path.empty() ? base_ : base_ + "/" + path;
}

// Windows tells a missing folder itself (ERROR_PATH_NOT_FOUND): no
// look at the parent is needed.
ErrorCode PosixFileSystem::open_error(int error_number, const std::string& path) {
  (void)path;
  return error_code_from_windows(static_cast<unsigned long>(error_number));
}

ErrorCode PosixFileSystem::open_source(const std::string& path, std::shared_ptr<InputSource>& source) {
  std::wstring name;
  if (!system_name(full(path), name)) return bad_name();
  Handle file(::CreateFileW(name.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.valid()) {
    const DWORD error = ::GetLastError();
    // A folder cannot be opened as a file; it is no regular file either.
    if (error == ERROR_ACCESS_DENIED && is_directory(name)) {
      return with_words(error_code::kPathFileAccessError, kNotARegularFile);
    }
    return error_code_from_windows(error);
  }
  // Only a file on a disk is kept: a pipe or a console would wait in every
  // read, a device such as NUL would read nothing.
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) {
    return with_words(error_code::kPathFileAccessError, kNotARegularFile);
  }
  source = std::make_shared<WindowsSource>(std::move(file));
  return error_code::kNone;
}

ErrorCode PosixFileSystem::open_output(const std::string& path, std::unique_ptr<OutputFile>& file) {
  std::wstring name;
  if (!system_name(full(path), name)) return bad_name();
  Handle created;
  if (DWORD error = create_new(name, GENERIC_WRITE, created)) return error_code_from_windows(error);
  file = std::make_unique<WindowsOutput>(std::move(created));
  return error_code::kNone;
}

ErrorCode PosixFileSystem::stage_output(const std::string& path, std::unique_ptr<OutputFile>& file) {
  Staging staging;
  Handle created;
  if (ErrorCode e = staging.create(full(path), GENERIC_WRITE, created)) return e;
  file = std::make_unique<WindowsOutput>(std::move(created), std::move(staging));
  return error_code::kNone;
}

ErrorCode PosixFileSystem::stage_records(const std::string& path, std::unique_ptr<RecordFile>& file) {
  Staging staging;
  Handle created;
  if (ErrorCode e = staging.create(full(path), GENERIC_READ | GENERIC_WRITE, created)) return e;
  file = std::make_unique<WindowsRecords>(std::move(created), std::move(staging));
  return error_code::kNone;
}

ErrorCode PosixFileSystem::remove(const std::string& path) {
  std::wstring name;
  if (!system_name(full(path), name)) return bad_name();
  if (!::DeleteFileW(name.c_str())) return error_code_from_windows(::GetLastError());
  return error_code::kNone;
}

ErrorCode PosixFileSystem::rename(const std::string& from, const std::string& to) {
  std::wstring source;
  std::wstring target;
  if (!system_name(full(from), source) || !system_name(full(to), target)) return bad_name();
  DWORD attributes = 0;
  if (!attributes_of(source, attributes)) return error_code_from_windows(::GetLastError());
  // A folder of that name is the user's, not an earlier output: it stays.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return with_windows_error(error_code::kPathFileAccessError, ERROR_ACCESS_DENIED);
  }
  if (!::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return error_code_from_windows(::GetLastError());
  }
  return error_code::kNone;
}

PathKind PosixFileSystem::kind(const std::string& path) {
  std::wstring name;
  DWORD attributes = 0;
  if (!system_name(full(path), name) || !attributes_of(name, attributes)) return PathKind::kMissing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::kDirectory : PathKind::kFile;
}

ErrorCode PosixFileSystem::state(const std::string& path, bool follow_link, FileState& state) {
  std::wstring name;
  if (!system_name(full(path), name)) return bad_name();
  Handle h = open_for_information(name, follow_link);
  if (!h.valid()) return error_code_from_windows(::GetLastError());
  return state_of_handle(h.get(), state);
}

ErrorCode PosixFileSystem::list_directory(const std::string& path, std::vector<std::string>& names) {
  std::wstring pattern;
  if (!system_name(full(path), pattern)) return bad_name();
  if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L':') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW entry{};
  HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    names.clear();
    if (error == ERROR_FILE_NOT_FOUND) return error_code::kNone;  // an empty root
    return error_code_from_windows(error);
  }
  names.clear();
  do {
    std::string name = narrow(entry.cFileName);
    if (name != "." && name != "..") names.push_back(std::move(name));
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
  return error_code::kNone;
}

namespace {

constexpr const char* kLockFileNotRegular = "its lock file .lumconvert.lock is not a regular file";
constexpr const char* kLockFileIsALink = "its lock file .lumconvert.lock is a link";

// Errors that say the folder is not there: nothing can be written into it,
// so it needs no lock, and its outputs fail on their own.
bool no_such_folder(DWORD error) {
  return error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME || error == ERROR_FILENAME_EXCED_RANGE ||
         error == ERROR_DIRECTORY || error == ERROR_INVALID_DRIVE || error == ERROR_BAD_NETPATH ||
         error == ERROR_BAD_PATHNAME;
}

// The folder's lock file, opened without following a link, for writing
// (created if missing), else for reading (another user's may be only
// readable), and kept only when it is a file on a disk. Invalid, with
// `code` set, otherwise; a missing folder gives kNone there.
Handle open_lock_file(const std::wstring& name, ErrorCode& code) {
  code = error_code::kNone;
  constexpr DWORD kFlags = FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT;
  Handle file(
      ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS, kFlags, nullptr));
  DWORD error = file.valid() ? 0 : ::GetLastError();
  if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT) {
    file = Handle(::CreateFileW(name.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, kFlags, nullptr));
    // A lock file that could not be made in a folder that is there: that
    // first failure.
    if (!file.valid() && ::GetLastError() != ERROR_FILE_NOT_FOUND) error = ::GetLastError();
  }
  if (!file.valid()) {
    if (is_directory(name)) {
      code = with_words(error_code::kPathFileAccessError, kLockFileNotRegular);
    } else if (!no_such_folder(error)) {
      code = error_code_from_windows(error);
    }
    return Handle();
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(file.get(), &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    code = with_words(error_code::kPathFileAccessError, kLockFileIsALink);
    return Handle();
  }
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) {
    code = with_words(error_code::kPathFileAccessError, kLockFileNotRegular);
    return Handle();
  }
  return file;
}

}  // namespace

// LockFileEx on each folder's lock file, which Windows cannot do on a
// folder itself: the lock lives on the opened handle and goes with it,
// however the program ends. A folder whose lock cannot be taken is refused;
// only a folder that is not there goes without one.
ErrorCode PosixFileSystem::lock_folders(const std::vector<std::string>& folders, std::unique_ptr<FolderLock>& lock) {
  lock.reset();
  struct Held {
    FileIdentity identity;
    Handle file;
  };
  std::vector<Held> files;
  for (const std::string& folder : folders) {
    const char last = folder.empty() ? '/' : folder.back();
    const std::string path = folder.empty()
                                 ? std::string(kLockFileName)
                                 : (last == '/' || last == '\\' || last == ':' ? folder : folder + "/") + kLockFileName;
    std::wstring name;
    if (!system_name(full(path), name)) return bad_name();
    ErrorCode code = error_code::kNone;
    Handle file = open_lock_file(name, code);
    if (code != error_code::kNone) return code;
    if (!file.valid()) continue;
    FileIdentity identity = identity_of_handle(file.get());
    bool seen = std::any_of(files.begin(), files.end(), [&](const Held& h) { return h.identity == identity; });
    if (!seen) files.push_back({identity, std::move(file)});
  }
  // One order for everyone: by the lock files' identities.
  std::sort(files.begin(), files.end(), [](const Held& a, const Held& b) {
    return a.identity.device != b.identity.device ? a.identity.device < b.identity.device
                                                  : a.identity.inode < b.identity.inode;
  });
  auto held = std::make_unique<WindowsFolderLock>();
  for (Held& h : files) {
    OVERLAPPED whole = at_offset(0);
    if (::LockFileEx(h.file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                     &whole)) {
      held->files_.push_back(std::move(h.file));
      continue;
    }
    const DWORD error = ::GetLastError();
    // Held elsewhere: none is held (closing the handles drops those taken).
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return error_code::kNone;
    // No lock can be taken: the conversion does not start.
    return error_code_from_windows(error);
  }
  lock = std::move(held);
  return error_code::kNone;
}

}  // namespace lum
