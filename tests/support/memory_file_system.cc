#include "support/memory_file_system.h"

#include <algorithm>
#include <cstring>

#include "platform/buffered_line_reader.h"
#include "platform/host_path.h"

namespace lum::testing {
namespace {

class MemoryInput : public BufferedLineReader {
 public:
  MemoryInput(MemoryFileSystem& fs, std::string path)
      : BufferedLineReader(7), fs_(fs), path_(std::move(path)) {}
  ErrorCode close() override { return fs_.inject(FsOperation::kClose, path_); }

 protected:
  ErrorCode fill(char* buffer, std::size_t capacity, std::size_t& got) override {
    got = 0;
    if (ErrorCode e = fs_.inject(FsOperation::kReadLine, path_)) return e;
    if (!fs_.has_file(path_)) return error_code::kNone;
    const std::string& data = fs_.file(path_);
    got = std::min(capacity, data.size() - std::min(offset_, data.size()));
    std::memcpy(buffer, data.data() + offset_, got);
    offset_ += got;
    return error_code::kNone;
  }

 private:
  MemoryFileSystem& fs_;
  std::string path_;
  std::size_t offset_ = 0;
};

class MemoryOutput : public OutputFile {
 public:
  MemoryOutput(MemoryFileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
  ErrorCode write_line(std::string_view line) override {
    if (ErrorCode e = fs_.inject(FsOperation::kWriteLine, path_)) return e;
    std::string& data = fs_.contents(path_);
    data.append(line);
    data.append("\r\n");
    return error_code::kNone;
  }
  ErrorCode flush() override { return fs_.inject(FsOperation::kFlush, path_); }
  ErrorCode close() override { return fs_.inject(FsOperation::kClose, path_); }
  void discard() override {}

 private:
  MemoryFileSystem& fs_;
  std::string path_;
};

class MemoryRecords : public RecordFile {
 public:
  MemoryRecords(MemoryFileSystem& fs, std::string path, bool writable)
      : fs_(fs), path_(std::move(path)), writable_(writable) {}
  ErrorCode read_record(std::uint64_t n, char* record) override {
    if (ErrorCode e = fs_.inject(FsOperation::kReadRecord, path_)) return e;
    std::memset(record, 0, kRecordLength);
    if (!fs_.has_file(path_)) return error_code::kNone;
    const std::string& data = fs_.file(path_);
    std::size_t at = (n - 1) * kRecordLength;
    if (at < data.size()) std::memcpy(record, data.data() + at, std::min(kRecordLength, data.size() - at));
    return error_code::kNone;
  }
  ErrorCode write_record(std::uint64_t n, const char* record) override {
    if (!writable_) return error_code::kBadFileMode;
    if (ErrorCode e = fs_.inject(FsOperation::kWriteRecord, path_)) return e;
    std::string& data = fs_.contents(path_);
    std::size_t at = (n - 1) * kRecordLength;
    if (data.size() < at + kRecordLength) data.resize(at + kRecordLength, '\0');
    std::memcpy(data.data() + at, record, kRecordLength);
    return error_code::kNone;
  }
  ErrorCode byte_count(std::uint64_t& bytes) override {
    bytes = fs_.has_file(path_) ? fs_.file(path_).size() : 0;
    return error_code::kNone;
  }
  ErrorCode flush() override { return fs_.inject(FsOperation::kFlush, path_); }
  ErrorCode close() override { return fs_.inject(FsOperation::kClose, path_); }
  void discard() override {}

 private:
  MemoryFileSystem& fs_;
  std::string path_;
  bool writable_;
};

class MemoryFolderLock : public FolderLock {
 public:
  explicit MemoryFolderLock(bool& locked) : locked_(locked) { locked_ = true; }
  ~MemoryFolderLock() override { locked_ = false; }

 private:
  bool& locked_;
};

}  // namespace

MemoryFileSystem::MemoryFileSystem() { directories_.insert(""); }

void MemoryFileSystem::add_directory(const std::string& path) {
  for (std::string p = path; !p.empty() && p != "/"; p = host_parent(p)) directories_.insert(p);
}

void MemoryFileSystem::set_file(const std::string& path, std::string bytes) {
  add_directory(host_parent(path));
  files_[path] = std::move(bytes);
}

std::vector<std::string> MemoryFileSystem::file_names() const {
  std::vector<std::string> names;
  for (const auto& [name, data] : files_) names.push_back(name);
  return names;
}

ErrorCode MemoryFileSystem::check_parent(const std::string& path) const {
  std::string parent = host_parent(path);
  if (parent != "/" && directories_.count(parent) == 0) return error_code::kPathNotFound;
  if (directories_.count(path) != 0) return error_code::kPathFileAccessError;
  return error_code::kNone;
}

ErrorCode MemoryFileSystem::open_input(const std::string& path, std::unique_ptr<InputFile>& file) {
  if (ErrorCode e = inject(FsOperation::kOpenInput, path)) return e;
  if (ErrorCode e = check_parent(path)) return e;
  if (!has_file(path)) return error_code::kFileNotFound;
  file = std::make_unique<MemoryInput>(*this, path);
  return error_code::kNone;
}

ErrorCode MemoryFileSystem::open_output(const std::string& path, std::unique_ptr<OutputFile>& file) {
  if (ErrorCode e = inject(FsOperation::kOpenOutput, path)) return e;
  if (ErrorCode e = check_parent(path)) return e;
  if (read_only_.count(path) != 0 || has_file(path)) return error_code::kPathFileAccessError;
  files_[path];
  file = std::make_unique<MemoryOutput>(*this, path);
  return error_code::kNone;
}

ErrorCode MemoryFileSystem::open_records(const std::string& path, bool writable,
                                         std::unique_ptr<RecordFile>& file) {
  if (ErrorCode e = inject(FsOperation::kOpenRecords, path)) return e;
  if (ErrorCode e = check_parent(path)) return e;
  if (writable) {
    if (read_only_.count(path) != 0 || has_file(path)) return error_code::kPathFileAccessError;
    files_[path];
  } else if (!has_file(path)) {
    return error_code::kFileNotFound;
  }
  file = std::make_unique<MemoryRecords>(*this, path, writable);
  return error_code::kNone;
}

ErrorCode MemoryFileSystem::remove(const std::string& path) {
  if (ErrorCode e = inject(FsOperation::kRemove, path)) return e;
  if (ErrorCode e = check_parent(path)) return e;
  return files_.erase(path) ? error_code::kNone : error_code::kFileNotFound;
}

ErrorCode MemoryFileSystem::rename(const std::string& from, const std::string& to) {
  if (ErrorCode e = inject(FsOperation::kRename, from)) return e;
  if (ErrorCode e = check_parent(from)) return e;
  if (ErrorCode e = check_parent(to)) return e;
  auto found = files_.find(from);
  if (found == files_.end()) return error_code::kFileNotFound;
  std::string bytes = std::move(found->second);
  files_.erase(found);
  files_[to] = std::move(bytes);
  read_only_.erase(to);
  if (read_only_.erase(from) != 0) read_only_.insert(to);
  return error_code::kNone;
}

PathKind MemoryFileSystem::kind(const std::string& path) {
  if (has_file(path)) return PathKind::kFile;
  if (directories_.count(path) != 0) return PathKind::kDirectory;
  return PathKind::kMissing;
}

ErrorCode MemoryFileSystem::list_directory(const std::string& path, std::vector<std::string>& names) {
  if (directories_.count(path) == 0 && path != "/") return error_code::kPathNotFound;
  names.clear();
  for (const auto& [name, data] : files_) {
    if (host_parent(name) != path) continue;
    names.push_back(host_leaf(name));
  }
  return error_code::kNone;
}

ErrorCode MemoryFileSystem::lock_folder(std::unique_ptr<FolderLock>& lock) {
  lock.reset();
  if (ErrorCode e = inject(FsOperation::kLockFolder, "")) return e;
  if (locked_) return error_code::kNone;
  lock = std::make_unique<MemoryFolderLock>(locked_);
  return error_code::kNone;
}

}  // namespace lum::testing
