#pragma once

#include <memory>
#include <string>

#include "platform/file_system.h"

namespace lum {

// A private folder (FileSystem::make_private_folder) that is removed with
// all it holds when this ends. It is locked while it lives, so that the
// folder of a run killed outright is removed by the next run.
class PrivateFolder {
 public:
  // Null, with what went wrong in `problem`, when no folder can be made.
  static std::unique_ptr<PrivateFolder> make(FileSystem& files, std::string& problem);
  ~PrivateFolder() { files_.remove_private_folder(path_); }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  PrivateFolder(FileSystem& files, std::string path) : files_(files), path_(std::move(path)) {}
  FileSystem& files_;
  std::string path_;
};

}  // namespace lum
