#include "support/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/buffered_line_reader.h"
#include "platform/host_path.h"
#include "platform/system_reason.h"

namespace lum::testing {
namespace {

using Node = MemoryFileSystem::Node;

class MemoryInput : public BufferedLineReader {
 public:
  MemoryInput(MemoryFileSystem& fs, std::string path, std::shared_ptr<Node> node)
      : BufferedLineReader(7), fs_(fs), path_(std::move(path)), node_(std::move(node)) {}
  ErrorCode close() override { return fs_.inject(FsOperation::kClose, path_); }

 protected:
  // The fault is asked once per refill of the buffer, not once per line, so one kReadLine fault
  // can stand for several lines.
  ErrorCode fill(char* buffer, std::size_t capacity, std::size_t& got) override {
    got = 0;
    if (ErrorCode e = fs_.inject(FsOperation::kReadLine, path_)) return e;
    const std::string& data = node_->bytes;
    // What is left after offset_, at most capacity. The inner min keeps the unsigned subtraction
    // from wrapping if the file has become shorter than offset_. With 10 bytes and a capacity of
    // 4, successive calls give 4, 4, 2 and then 0.
    got = std::min(capacity, data.size() - std::min(offset_, data.size()));
    std::memcpy(buffer, data.data() + offset_, got);
    offset_ += got;
    return error_code::kNone;
  }

 private:
  MemoryFileSystem& fs_;
  std::string path_;
  std::shared_ptr<Node> node_;
  std::size_t offset_ = 0;
};

// A staged file's temporary name and its publishing, for both kinds of output.
class MemoryStaging {
 public:
  MemoryStaging(MemoryFileSystem& fs, std::string path, std::string temporary, std::shared_ptr<Node> node)
      : fs_(fs), path_(std::move(path)), temporary_(std::move(temporary)), node_(std::move(node)) {}

  bool pending() const { return !temporary_.empty(); }
  // A staged file closed unpublished is removed; `closed` is the close's result.
  ErrorCode close(ErrorCode closed) {
    discard();
    return closed;
  }
  // Published once its flush (`flushed`) succeeded, else discarded.
  ErrorCode publish_flushed(ErrorCode flushed) {
    if (flushed == error_code::kNone) return publish();
    discard();
    return flushed;
  }
  void discard() {
    if (pending()) fs_.remove_if_node(temporary_, node_);
    temporary_.clear();
  }
  ErrorCode publish() {
    if (!pending()) return with_system_error(error_code::kBadFileMode, EBADF);
    ErrorCode e = fs_.inject(FsOperation::kSync, path_);
    if (e == error_code::kNone) e = fs_.publish_staged(temporary_, path_);
    if (e != error_code::kNone) {
      discard();
      return e;
    }
    temporary_.clear();
    late_ = fs_.inject(FsOperation::kSync, host_parent(path_));
    return error_code::kNone;
  }
  ErrorCode late_failure() const { return late_; }

 private:
  MemoryFileSystem& fs_;
  std::string path_;
  std::string temporary_;
  std::shared_ptr<Node> node_;
  ErrorCode late_ = error_code::kNone;
};

class MemoryOutput : public OutputFile {
 public:
  MemoryOutput(MemoryFileSystem& fs, std::string path, std::shared_ptr<Node> node, std::string temporary = "")
      : fs_(fs), path_(path), node_(node), staging_(fs, std::move(path), std::move(temporary), node) {}
  ~MemoryOutput() override { staging_.discard(); }
  ErrorCode write_line(std::string_view line) override {
    if (ErrorCode e = fs_.inject(FsOperation::kWriteLine, path_)) return e;
    node_->bytes.append(line);
    node_->bytes.append("\r\n");
    ++node_->changes;
    return error_code::kNone;
  }
  ErrorCode flush() override { return fs_.inject(FsOperation::kFlush, path_); }
  ErrorCode close() override { return staging_.close(fs_.inject(FsOperation::kClose, path_)); }
  void discard() override { staging_.discard(); }
  ErrorCode publish() override { return staging_.publish_flushed(flush()); }
  ErrorCode late_failure() const override { return staging_.late_failure(); }
  FileIdentity identity() const override { return MemoryFileSystem::state_of(*node_).identity; }

 private:
  MemoryFileSystem& fs_;
  std::string path_;
  std::shared_ptr<Node> node_;
  MemoryStaging staging_;
};

class MemoryRecords : public RecordFile {
 public:
  MemoryRecords(MemoryFileSystem& fs, std::string path, std::shared_ptr<Node> node, bool writable,
                std::string temporary = "")
      : fs_(fs),
        path_(path),
        node_(node),
        writable_(writable),
        staging_(fs, std::move(path), std::move(temporary), node) {}
  ~MemoryRecords() override { staging_.discard(); }
  ErrorCode read_record(std::uint64_t n, char* record) override {
    if (ErrorCode e = fs_.inject(FsOperation::kReadRecord, path_)) return e;
    std::memset(record, 0, kRecordLength);
    const std::string& data = node_->bytes;
    std::size_t at = (n - 1) * kRecordLength;
    if (at < data.size()) std::memcpy(record, data.data() + at, std::min(kRecordLength, data.size() - at));
    return error_code::kNone;
  }
  ErrorCode write_record(std::uint64_t n, const char* record) override {
    if (!writable_) return with_system_error(error_code::kBadFileMode, EBADF);
    if (ErrorCode e = fs_.inject(FsOperation::kWriteRecord, path_)) return e;
    std::string& data = node_->bytes;
    std::size_t at = (n - 1) * kRecordLength;
    if (data.size() < at + kRecordLength) data.resize(at + kRecordLength, '\0');
    std::memcpy(data.data() + at, record, kRecordLength);
    ++node_->changes;
    return error_code::kNone;
  }
  ErrorCode byte_count(std::uint64_t& bytes) override {
    bytes = node_->bytes.size();
    return error_code::kNone;
  }
  ErrorCode flush() override { return fs_.inject(FsOperation::kFlush, path_); }
  ErrorCode close() override { return staging_.close(fs_.inject(FsOperation::kClose, path_)); }
  void discard() override { staging_.discard(); }
  ErrorCode publish() override { return staging_.publish_flushed(flush()); }
  ErrorCode late_failure() const override { return staging_.late_failure(); }

 private:
  MemoryFileSystem& fs_;
  std::string path_;
  std::shared_ptr<Node> node_;
  bool writable_;
  MemoryStaging staging_;
};

// An opened file that can be read several times. Each reader starts at the first byte, and all of
// them share the node found at opening, even if the name has since been given to another file.
class MemorySource : public InputSource {
 public:
  MemorySource(MemoryFileSystem& fs, std::string path, std::shared_ptr<Node> node)
      : fs_(fs), path_(std::move(path)), node_(std::move(node)) {}
  ErrorCode read_lines(std::unique_ptr<InputFile>& file) override {
    file = std::make_unique<MemoryInput>(fs_, path_, node_);
    return error_code::kNone;
  }
  ErrorCode read_records(std::unique_ptr<RecordFile>& file) override {
    // Not writable: write_record on this file answers kBadFileMode.
    file = std::make_unique<MemoryRecords>(fs_, path_, node_, false);
    return error_code::kNone;
  }
  ErrorCode state(FileState& state) override {
    state = MemoryFileSystem::state_of(*node_);
    return error_code::kNone;
  }

 private:
  MemoryFileSystem& fs_;
  std::string path_;
  std::shared_ptr<Node> node_;
};

// Holds its folders in the file system's own set from construction to destruction. The constructor
// does not look for folders already held; lock_folders must do that first.
class MemoryFolderLock : public FolderLock {
 public:
  MemoryFolderLock(std::set<std::string>& locked, std::set<std::string> folders)
      : locked_(locked), folders_(std::move(folders)) {
    locked_.insert(folders_.begin(), folders_.end());
  }
  ~MemoryFolderLock() override {
    for (const std::string& f : folders_) locked_.erase(f);
  }

 private:
  std::set<std::string>& locked_;
  std::set<std::string> folders_;
};

}  // namespace

MemoryFileSystem::MemoryFileSystem() { directories_.insert(""); }

// Adds the folder and each parent above it, since check_parent looks up only the direct parent:
// "a/b" adds "a/b" and "a".
void MemoryFileSystem::add_directory(const std::string& path) {
  for (std::string p = path; !p.empty() && p != "/"; p = host_parent(p)) directories_.insert(p);
}

// Replaces whatever the name stood for. The earlier node lives on as long as an opened file still
// shares it, and the new serial tells the two apart.
std::shared_ptr<Node> MemoryFileSystem::create_node(const std::string& path) {
  auto node = std::make_shared<Node>();
  node->serial = next_serial_++;
  files_[path] = node;
  return node;
}

std::shared_ptr<Node> MemoryFileSystem::node(const std::string& path) const {
  auto found = files_.find(path);
  return found == files_.end() ? nullptr : found->second;
}

// The first part of the identity is the same for all nodes, so the serial alone distinguishes
// them. The time is the change count: after two written lines it is 2.
FileState MemoryFileSystem::state_of(const Node& node) {
  FileState state;
  state.identity = {1, node.serial};
  state.size = node.bytes.size();
  state.modified_ns = static_cast<std::int64_t>(node.changes);
  return state;
}

void MemoryFileSystem::set_file(const std::string& path, std::string bytes) {
  add_directory(host_parent(path));
  create_node(path)->bytes = std::move(bytes);
}

std::string& MemoryFileSystem::contents(const std::string& path) {
  std::shared_ptr<Node> found = node(path);
  if (!found) found = create_node(path);
  // Counted before the caller has changed anything, so merely asking for the contents already
  // shows as a modification.
  ++found->changes;
  return found->bytes;
}

const std::string& MemoryFileSystem::staged(const std::string& path) const {
  std::string parent = host_parent(path);
  // Formed by appending: GCC 12 at -O3 misjudges "literal" + std::string.
  std::string prefix = parent.empty() ? std::string() : parent + "/";
  prefix.append(".").append(host_leaf(path)).append(".lumtmp-");
  // The map is sorted, so the first name not below the prefix is the only one to test: if it does
  // not start with the prefix, no name does. For "family.ged" the prefix is ".family.ged.lumtmp-".
  auto found = files_.lower_bound(prefix);
  if (found == files_.end() || found->first.compare(0, prefix.size(), prefix) != 0) {
    static const std::string kNone;
    return kNone;
  }
  return found->second->bytes;
}

std::vector<std::string> MemoryFileSystem::file_names() const {
  std::vector<std::string> names;
  for (const auto& [name, data] : files_) names.push_back(name);
  return names;
}

ErrorCode MemoryFileSystem::check_parent(const std::string& path) const {
  std::string parent = host_parent(path);
  if (parent != "/" && directories_.count(parent) == 0) return with_system_error(error_code::kPathNotFound, ENOENT);
  if (directories_.count(path) != 0) return with_system_error(error_code::kPathFileAccessError, EISDIR);
  return error_code::kNone;
}

// The counter is shared by all names and goes up with each call, so two staged outputs for one
// name do not collide. The first for "family.ged" is ".family.ged.lumtmp-1".
std::string MemoryFileSystem::temporary_name(const std::string& path) {
  std::string parent = host_parent(path);
  std::string name = parent.empty() ? std::string() : (parent == "/" ? std::string("/") : parent + "/");
  name.append(".").append(host_leaf(path)).append(".lumtmp-").append(std::to_string(next_temporary_++));
  return name;
}

// Makes up to two renames, each with its own fault: the earlier file to path~, asked with path,
// then the staged one to path, asked with temporary. A fault in the first leaves all names as they
// were. The temporary name must exist, as at() throws otherwise.
ErrorCode MemoryFileSystem::publish_staged(const std::string& temporary, const std::string& path) {
  std::shared_ptr<Node> earlier = node(path);
  if (earlier) {
    if (ErrorCode e = inject(FsOperation::kRename, path)) return e;
    files_[path + "~"] = earlier;
    // The mark belongs to the file: an older backup's mark goes with it, and the earlier file
    // takes its own along to path~, so the new file is not write-protected.
    read_only_.erase(path + "~");
    if (read_only_.erase(path) != 0) read_only_.insert(path + "~");
    files_.erase(path);
  }
  if (ErrorCode e = inject(FsOperation::kRename, temporary)) {
    if (earlier) {  // the earlier file takes its name back
      files_[path] = earlier;
      files_.erase(path + "~");
    }
    return e;
  }
  files_[path] = files_.at(temporary);
  files_.erase(temporary);
  return error_code::kNone;
}

// The name may have been given to another file since; comparing the node keeps that file from
// being removed.
void MemoryFileSystem::remove_if_node(const std::string& path, const std::shared_ptr<Node>& node) {
  auto found = files_.find(path);
  if (found != files_.end() && found->second == node) files_.erase(found);
}

ErrorCode MemoryFileSystem::open_source(const std::string& path, std::shared_ptr<InputSource>& source) {
  if (ErrorCode e = inject(FsOperation::kOpenInput, path)) return e;
  if (ErrorCode e = check_parent(path)) return e;
  std::shared_ptr<Node> found = node(path);
  if (!found) return with_system_error(error_code::kFileNotFound, ENOENT);
  source = std::make_shared<MemorySource>(*this, path, found);
  return error_code::kNone;
}

ErrorCode MemoryFileSystem::open_output(const std::string& path, std::unique_ptr<OutputFile>& file) {
  if (ErrorCode e = inject(FsOperation::kOpenOutput, path)) return e;
  if (ErrorCode e = check_parent(path)) return e;
  if (read_only_.count(path) != 0 || has_file(path)) return with_system_error(error_code::kPathFileAccessError, EEXIST);
  file = std::make_unique<MemoryOutput>(*this, path, create_node(path));
  return error_code::kNone;
}

// Unlike open_output, accepts a name that is already taken, because the earlier file is touched
// only when the output is published.
ErrorCode MemoryFileSystem::stage_output(const std::string& path, std::unique_ptr<OutputFile>& file) {
  if (ErrorCode e = inject(FsOperation::kOpenOutput, path)) return e;
  if (ErrorCode e = check_parent(path)) return e;
  std::string temporary = temporary_name(path);
  file = std::make_unique<MemoryOutput>(*this, path, create_node(temporary), temporary);
  return error_code::kNone;
}

ErrorCode MemoryFileSystem::stage_records(const std::string& path, std::unique_ptr<RecordFile>& file) {
  if (ErrorCode e = inject(FsOperation::kOpenRecords, path)) return e;
  if (ErrorCode e = check_parent(path)) return e;
  std::string temporary = temporary_name(path);
  file = std::make_unique<MemoryRecords>(*this, path, create_node(temporary), true, temporary);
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
  if (found == files_.end()) return with_system_error(error_code::kFileNotFound, ENOENT);
  std::shared_ptr<Node> moved = found->second;
  files_.erase(found);
  files_[to] = std::move(moved);
  read_only_.erase(to);
  if (read_only_.erase(from) != 0) read_only_.insert(to);
  return error_code::kNone;
}

PathKind MemoryFileSystem::kind(const std::string& path) {
  if (has_file(path)) return PathKind::kFile;
  if (directories_.count(path) != 0) return PathKind::kDirectory;
  return PathKind::kMissing;
}

ErrorCode MemoryFileSystem::state(const std::string& path, bool /*follow_link*/, FileState& state) {
  std::shared_ptr<Node> found = node(path);
  if (!found) return with_system_error(error_code::kFileNotFound, ENOENT);
  state = state_of(*found);
  return error_code::kNone;
}

ErrorCode MemoryFileSystem::list_directory(const std::string& path, std::vector<std::string>& names) {
  if (directories_.count(path) == 0 && path != "/") return with_system_error(error_code::kPathNotFound, ENOENT);
  names.clear();
  for (const auto& [name, data] : files_) {
    if (host_parent(name) != path) continue;
    names.push_back(host_leaf(name));
  }
  return error_code::kNone;
}

bool MemoryFileSystem::make_private_folder(std::string& path, std::string&) {
  path = "/tmp/lumconvert-" + std::to_string(next_private_folder_++);
  add_directory(path);
  return true;
}

void MemoryFileSystem::remove_private_folder(const std::string& path) {
  const std::string inside = path + "/";
  std::erase_if(files_, [&](const auto& entry) { return entry.first.rfind(inside, 0) == 0; });
  std::erase_if(directories_,
                [&](const std::string& folder) { return folder == path || folder.rfind(inside, 0) == 0; });
}

// A folder held by another is not an error: the result is kNone with an empty lock, so callers
// must test the lock as well.
ErrorCode MemoryFileSystem::lock_folders(const std::vector<std::string>& folders, std::unique_ptr<FolderLock>& lock) {
  lock.reset();
  std::set<std::string> wanted(folders.begin(), folders.end());
  for (const std::string& folder : wanted) {
    if (ErrorCode e = inject(FsOperation::kLockFolder, folder)) return e;
  }
  // All folders are checked before the lock object takes the first, so a refusal leaves nothing to
  // undo.
  for (const std::string& folder : wanted) {
    if (locked_.count(folder) != 0) return error_code::kNone;
  }
  lock = std::make_unique<MemoryFolderLock>(locked_, std::move(wanted));
  return error_code::kNone;
}

}  // namespace lum::testing
