#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

// "-" on the command line: standard input as the import's GEDCOM file,
// standard output as the export's.

namespace lum {

inline constexpr const char* kStandardStreamName = "-";

// The command line's files: those of `files`, except that the output named
// `name` ("" for none) is `out`. Nothing is there to back up under that
// name, and what went out cannot be taken back, so its removal does nothing;
// publishing it only flushes it, and it is in no folder to lock.
class StandardOutputFileSystem : public FileSystem {
 public:
  StandardOutputFileSystem(FileSystem& files, std::FILE* out, std::string name)
      : files_(files), out_(out), name_(std::move(name)) {}

  ErrorCode open_source(const std::string& path, std::shared_ptr<InputSource>& source) override {
    return files_.open_source(path, source);
  }
  ErrorCode open_output(const std::string& path, std::unique_ptr<OutputFile>& file) override;
  ErrorCode stage_output(const std::string& path, std::unique_ptr<OutputFile>& file) override;
  ErrorCode stage_records(const std::string& path, std::unique_ptr<RecordFile>& file) override {
    return files_.stage_records(path, file);
  }
  ErrorCode remove(const std::string& path) override;
  ErrorCode rename(const std::string& from, const std::string& to) override;
  PathKind kind(const std::string& path) override;
  ErrorCode state(const std::string& path, bool follow_link, FileState& state) override;
  ErrorCode list_directory(const std::string& path, std::vector<std::string>& names) override {
    return files_.list_directory(path, names);
  }
  ErrorCode lock_folders(const std::vector<std::string>& folders, std::unique_ptr<FolderLock>& lock) override;
  // A write to standard output found its reader gone (EPIPE).
  bool output_closed() const { return output_closed_; }
  bool make_private_folder(std::string& path, std::string& problem) override {
    return files_.make_private_folder(path, problem);
  }
  void remove_private_folder(const std::string& path) override { files_.remove_private_folder(path); }

 private:
  FileSystem& files_;
  std::FILE* out_;
  std::string name_;
  bool output_closed_ = false;
};

// Standard input copied into a new file in a folder, for the import's
// passes to read it three times. The file has no name from the moment it
// is made, so that it is gone when this ends or the program ends in any
// way, a kill included; the passes open it again under the name that
// platform/unnamed_file gives.
class StandardInputCopy {
 public:
  // Copies `in` whole into a new file in `folder` ("" for the current one).
  // Null, with what went wrong in `problem`, when it cannot.
  static std::unique_ptr<StandardInputCopy> make(const std::string& folder, std::FILE* in, std::string& problem);
  ~StandardInputCopy();
  StandardInputCopy(const StandardInputCopy&) = delete;
  StandardInputCopy& operator=(const StandardInputCopy&) = delete;

  const std::string& path() const { return path_; }

 private:
  StandardInputCopy(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_;
  std::string path_;
};

}  // namespace lum
