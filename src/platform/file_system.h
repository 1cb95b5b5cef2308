#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/program_error.h"

// The operating system's files, seen through host paths. Every operation
// answers with an error code (error_code::kNone on success); the file table
// above turns codes into ProgramError with the step's location.

namespace lum {

inline constexpr std::size_t kRecordLength = 256;

class InputFile {
 public:
  virtual ~InputFile() = default;
  // One line without its line end; lines end at CR LF, a lone LF or a lone
  // CR, and a last line without a line end is a line. Past the last line:
  // kInputPastEndOfFile.
  virtual ErrorCode read_line(std::string& line) = 0;
  // The same line in place, without a copy: the view stays valid until the
  // next read or the close.
  virtual ErrorCode read_line(std::string_view& line) = 0;
  virtual bool at_end() = 0;
  virtual ErrorCode close() = 0;
};

class OutputFile {
 public:
  virtual ~OutputFile() = default;  // discards what was not flushed
  // Writes the line followed by CR LF (buffered).
  virtual ErrorCode write_line(std::string_view line) = 0;
  virtual ErrorCode flush() = 0;
  virtual ErrorCode close() = 0;  // flushes
  virtual void discard() = 0;     // closes without flushing
};

class RecordFile {
 public:
  virtual ~RecordFile() = default;
  // Record n (from 1) of kRecordLength bytes; what lies beyond the end of the
  // file reads as zero bytes.
  virtual ErrorCode read_record(std::uint64_t n, char* record) = 0;
  virtual ErrorCode write_record(std::uint64_t n, const char* record) = 0;
  // How many bytes the file holds, what is still to be written included. A
  // file that cannot tell gives kUnknownSize, so no record seems missing.
  static constexpr std::uint64_t kUnknownSize = UINT64_MAX;
  virtual ErrorCode byte_count(std::uint64_t& bytes) {
    bytes = kUnknownSize;
    return error_code::kNone;
  }
  virtual ErrorCode flush() = 0;
  virtual ErrorCode close() = 0;  // flushes
  virtual void discard() = 0;
};

enum class PathKind { kMissing, kFile, kDirectory };

// An advisory lock on the folder a conversion runs in, held while it lives.
// The system drops it when the program ends in any way.
class FolderLock {
 public:
  virtual ~FolderLock() = default;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Inputs are regular files only: a FIFO, a device, a socket or a folder
  // is refused (kPathFileAccessError) without waiting for it.
  virtual ErrorCode open_input(const std::string& path, std::unique_ptr<InputFile>& file) = 0;
  // Creates a new file, exclusively and without following a link: whatever
  // is at the name already, a link included, makes it fail with
  // kPathFileAccessError, so nothing is ever written through a link someone
  // planted. The caller removes or backs up what was there first.
  virtual ErrorCode open_output(const std::string& path, std::unique_ptr<OutputFile>& file) = 0;
  // Writable: a new file, created as open_output creates one. Read-only:
  // must exist and be a regular file, as for open_input.
  virtual ErrorCode open_records(const std::string& path, bool writable,
                                 std::unique_ptr<RecordFile>& file) = 0;
  virtual ErrorCode remove(const std::string& path) = 0;
  // Gives the entry at `from` the name `to`, replacing what `to` was. A link
  // is moved itself, never its target. Nothing at `from`: kFileNotFound; a
  // folder at `from` is not moved: kPathFileAccessError.
  virtual ErrorCode rename(const std::string& from, const std::string& to) = 0;
  virtual PathKind kind(const std::string& path) = 0;
  // Entry names of a directory ("" is the current one), in no set order.
  virtual ErrorCode list_directory(const std::string& path, std::vector<std::string>& names) = 0;
  // Takes the current folder's conversion lock without waiting. kNone with
  // `lock` set: taken. kNone with `lock` null: another program holds it.
  // A folder whose file system has no locks gives a lock that holds nothing.
  virtual ErrorCode lock_folder(std::unique_ptr<FolderLock>& lock) = 0;
};

}  // namespace lum
