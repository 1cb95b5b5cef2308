#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/program_error.h"

namespace lum {

// An unnamed file that holds bytes set aside from memory: made in the
// folder where the import writes its index files (so the room is there), it
// has no name anyone can open and is gone when it is closed or the program
// ends in any way, a kill included. Appended to, read back at the positions
// append() gave.
class ScratchFile {
 public:
  // The folder of the files made from now on: "" (the current folder, the
  // menu's) or the command line's folder of its own for its index files.
  static void use_folder(std::string folder) { folder_() = std::move(folder); }

  ScratchFile() = default;
  ScratchFile(ScratchFile&& other) noexcept : fd_(other.fd_), size_(other.size_) {
    other.fd_ = -1;
    other.size_ = 0;
  }
  ScratchFile& operator=(ScratchFile&& other) noexcept;
  ~ScratchFile();

  // The bytes added at the end; `position` is where they begin. The file
  // is made at the first append.
  ErrorCode append(std::string_view bytes, std::uint64_t& position);
  // The `length` bytes at `position` into `out`, which keeps its storage.
  ErrorCode read(std::uint64_t position, std::size_t length, std::string& out) const;

 private:
  static std::string& folder_() {
    static std::string folder;
    return folder;
  }

  int fd_ = -1;
  std::uint64_t size_ = 0;
};

}  // namespace lum
