#pragma once

#include <string>

#include "platform/file_system.h"

namespace lum {

// The host's files through POSIX calls, buffered. Relative paths are taken
// from `base_directory` ("" is the process's current directory).
class PosixFileSystem : public FileSystem {
 public:
  // How folders are locked: on Linux by default the folder itself (flock on
  // its own descriptor), so that no file is left in it; elsewhere, on a file
  // system that cannot lock a folder, or where `lock_files` asks, flock on
  // its lock file kLockFileName. A staged output is an unnamed file until
  // it is published where the system has them (O_TMPFILE), else, or where
  // `named_staging` asks, a hidden file beside the output.
  explicit PosixFileSystem(std::string base_directory = "", bool lock_files = false, bool named_staging = false)
      : base_(std::move(base_directory)), lock_files_(lock_files), named_staging_(named_staging) {}

  ErrorCode open_source(const std::string& path, std::shared_ptr<InputSource>& source) override;
  ErrorCode open_output(const std::string& path, std::unique_ptr<OutputFile>& file) override;
  ErrorCode stage_output(const std::string& path, std::unique_ptr<OutputFile>& file) override;
  ErrorCode stage_records(const std::string& path, std::unique_ptr<RecordFile>& file) override;
  ErrorCode remove(const std::string& path) override;
  ErrorCode rename(const std::string& from, const std::string& to) override;
  PathKind kind(const std::string& path) override;
  ErrorCode state(const std::string& path, bool follow_link, FileState& state) override;
  ErrorCode list_directory(const std::string& path, std::vector<std::string>& names) override;
  // A folder whose lock cannot be taken (the folder cannot be opened; its
  // lock file cannot be opened, is a link or no regular file) is refused
  // with the reason; only a folder that is not there goes without a lock,
  // for nothing can be written into it.
  ErrorCode lock_folders(const std::vector<std::string>& folders, std::unique_ptr<FolderLock>& lock) override;

 private:
  std::string full(const std::string& path) const;
  // The code of a failed open: a missing folder is told from a missing file.
  ErrorCode open_error(int error_number, const std::string& path);
  ErrorCode open_regular_file(const std::string& path, int& fd);
  ErrorCode create_new_file(const std::string& path, int access, int& fd);

  std::string base_;
  bool lock_files_;
  bool named_staging_;
};

}  // namespace lum
