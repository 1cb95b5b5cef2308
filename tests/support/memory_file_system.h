#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace lum::testing {

enum class FsOperation {
  kOpenInput,
  kOpenOutput,
  kOpenRecords,
  kReadLine,
  kWriteLine,
  kReadRecord,
  kWriteRecord,
  kFlush,
  kClose,
  kRemove,
  kLockFolder,
  kRename,
};

// Files held in memory, with a hook that can fail any operation: the fake
// file system of the tests. Writes reach the stored file at once, so that
// every single write can be failed. Creation is exclusive, as on the host:
// an output whose name is taken fails with 75. It holds no links, FIFOs or
// devices; the tests of those use the real file system.
class MemoryFileSystem : public FileSystem {
 public:
  using Fault = std::function<ErrorCode(FsOperation, const std::string& path)>;

  MemoryFileSystem();

  void set_fault(Fault fault) { fault_ = std::move(fault); }
  void add_directory(const std::string& path);
  void set_file(const std::string& path, std::string bytes);
  // Refuses to be opened for writing, as a write-protected file does (75).
  // The mark goes with the file when it is renamed.
  void set_read_only(const std::string& path) { read_only_.insert(path); }
  bool has_file(const std::string& path) const { return files_.count(path) != 0; }
  const std::string& file(const std::string& path) const { return files_.at(path); }
  std::vector<std::string> file_names() const;

  ErrorCode open_input(const std::string& path, std::unique_ptr<InputFile>& file) override;
  ErrorCode open_output(const std::string& path, std::unique_ptr<OutputFile>& file) override;
  ErrorCode open_records(const std::string& path, bool writable,
                         std::unique_ptr<RecordFile>& file) override;
  ErrorCode remove(const std::string& path) override;
  ErrorCode rename(const std::string& from, const std::string& to) override;
  PathKind kind(const std::string& path) override;
  ErrorCode list_directory(const std::string& path, std::vector<std::string>& names) override;
  // One lock per file system: a second taker finds it held, as another
  // program would.
  ErrorCode lock_folder(std::unique_ptr<FolderLock>& lock) override;
  bool folder_locked() const { return locked_; }

  ErrorCode inject(FsOperation op, const std::string& path) const {
    return fault_ ? fault_(op, path) : error_code::kNone;
  }
  std::string& contents(const std::string& path) { return files_[path]; }

 private:
  ErrorCode check_parent(const std::string& path) const;

  std::map<std::string, std::string> files_;
  std::set<std::string> directories_;
  std::set<std::string> read_only_;
  Fault fault_;
  bool locked_ = false;
};

}  // namespace lum::testing
