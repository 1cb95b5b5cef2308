#pragma once

#include <cstdint>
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
  kSync,  // a file (its output's name) or a folder put on the disk
};

// Files held in memory, with a hook that can fail any operation: the fake
// file system of the tests. Writes reach the stored file at once, so that
// every single write can be failed. Creation is exclusive, as on the host:
// an output whose name is taken fails with 75. A name stands for a file, as
// on the host: an opened file is read on after its name was given to
// another (set_file, rename), and identities tell files apart. Staged
// outputs are written to ".NAME.lumtmp-N" beside the name and renamed over
// it when published. It holds no links, FIFOs or devices; the tests of
// those use the real file system.
class MemoryFileSystem : public FileSystem {
 public:
  using Fault = std::function<ErrorCode(FsOperation, const std::string& path)>;

  // One file: its bytes, its identity and a count of its changes (the
  // modification time).
  struct Node {
    std::string bytes;
    std::uint64_t serial = 0;
    std::uint64_t changes = 0;
  };

  MemoryFileSystem();

  void set_fault(Fault fault) { fault_ = std::move(fault); }
  void add_directory(const std::string& path);
  // A new file at the name, replacing what was there.
  void set_file(const std::string& path, std::string bytes);
  // Refuses to be opened for writing, as a write-protected file does (75).
  // The mark goes with the file when it is renamed.
  void set_read_only(const std::string& path) { read_only_.insert(path); }
  bool has_file(const std::string& path) const { return files_.count(path) != 0; }
  const std::string& file(const std::string& path) const { return files_.at(path)->bytes; }
  std::vector<std::string> file_names() const;
  // What a staged output for the name holds so far (its temporary file).
  const std::string& staged(const std::string& path) const;
  // The bytes of the file at the name, to change in place (created empty
  // if missing); a change counts as a modification.
  std::string& contents(const std::string& path);

  ErrorCode open_source(const std::string& path, std::shared_ptr<InputSource>& source) override;
  ErrorCode open_output(const std::string& path, std::unique_ptr<OutputFile>& file) override;
  ErrorCode stage_output(const std::string& path, std::unique_ptr<OutputFile>& file) override;
  ErrorCode stage_records(const std::string& path, std::unique_ptr<RecordFile>& file) override;
  ErrorCode remove(const std::string& path) override;
  ErrorCode rename(const std::string& from, const std::string& to) override;
  PathKind kind(const std::string& path) override;
  ErrorCode state(const std::string& path, bool follow_link, FileState& state) override;
  ErrorCode list_directory(const std::string& path, std::vector<std::string>& names) override;
  // A second taker of a folder finds it held, as another program would;
  // all of them or none are taken.
  ErrorCode lock_folders(const std::vector<std::string>& folders, std::unique_ptr<FolderLock>& lock) override;
  bool folder_locked(const std::string& folder = "") const { return locked_.count(folder) != 0; }
  // "/tmp/lumconvert-N", a new one each time; removed with what it holds.
  bool make_private_folder(std::string& path, std::string& problem) override;
  void remove_private_folder(const std::string& path) override;

  // A fault's code comes with the words it gives (with_system_error,
  // with_words), else with none, as a failure the system did not explain.
  ErrorCode inject(FsOperation op, const std::string& path) const {
    return fault_ ? fault_(op, path) : error_code::kNone;
  }

  // For the fake's own files: a new node at the name, and the node there.
  std::shared_ptr<Node> create_node(const std::string& path);
  std::shared_ptr<Node> node(const std::string& path) const;
  static FileState state_of(const Node& node);
  ErrorCode check_parent(const std::string& path) const;
  // The staged file's name for an output's name.
  std::string temporary_name(const std::string& path);
  // Gives `temporary` the name `path`, keeping what was there as path~.
  ErrorCode publish_staged(const std::string& temporary, const std::string& path);
  // Removes the name while it still is the node.
  void remove_if_node(const std::string& path, const std::shared_ptr<Node>& node);

 private:
  std::map<std::string, std::shared_ptr<Node>> files_;
  std::set<std::string> directories_;
  std::set<std::string> read_only_;
  std::set<std::string> locked_;
  Fault fault_;
  std::uint64_t next_serial_ = 1;
  std::uint64_t next_temporary_ = 1;
  std::uint64_t next_private_folder_ = 1;
};

}  // namespace lum::testing
