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

// Which file a name or a descriptor stands for: two names of one identity
// (a hard link, a symbolic link followed) are one file.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// What tells that a file was changed: its size, its modification time and
// its change time, which no one can set back, so that a file rewritten in
// place with its modification time restored is still told. A new or lost
// name (the file renamed away, replaced at its name, linked) changes the
// change time too, and the link count with it: the bytes are then the
// same, so the change time counts only where the link count stayed.
struct FileState {
  FileIdentity identity;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  std::uint64_t links = 0;
  // Neither a regular file, a folder nor a link (a device, a FIFO, a socket):
  // nothing a conversion may replace.
  bool special = false;
  friend bool operator==(const FileState& a, const FileState& b) {
    return a.identity == b.identity && a.size == b.size && a.modified_ns == b.modified_ns &&
           (a.changed_ns == b.changed_ns || a.links != b.links);
  }
};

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

// Written in place (open_output) or staged (stage_output): a staged file is
// written under a temporary name in its folder and takes its own name only
// when published, so that a run that ends any other way, however it ends,
// leaves at most that temporary file and never half a file under the name.
class OutputFile {
 public:
  virtual ~OutputFile() = default;  // discards what was not flushed
  // Writes the line followed by CR LF (buffered).
  virtual ErrorCode write_line(std::string_view line) = 0;
  virtual ErrorCode flush() = 0;
  // Flushes and closes; a staged file that was not published is removed.
  virtual ErrorCode close() = 0;
  // Closes without flushing; a staged file is removed.
  virtual void discard() = 0;
  // A staged file: flushed, put on the disk (fsync), a file already at its
  // name kept as NAME~, given its name, and the folder put on the disk;
  // then closed. On failure it is discarded and the name keeps what it had.
  // Once the file has its name, publish() succeeds: what fails after that
  // (the folder's fsync) is late_failure()'s.
  virtual ErrorCode publish() { return error_code::kBadFileMode; }
  // After a publish() that succeeded: what failed once the file had its name.
  virtual ErrorCode late_failure() const { return error_code::kNone; }
  // The file as created, so that a clean-up removes only what its run made.
  virtual FileIdentity identity() const { return {}; }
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
  // As for OutputFile: a staged file that was not published is removed.
  virtual ErrorCode close() = 0;
  virtual void discard() = 0;
  virtual ErrorCode publish() { return error_code::kBadFileMode; }
  virtual ErrorCode late_failure() const { return error_code::kNone; }
};

// One opening of an input file. Every pass reads it through a reader of its
// own from its start, so that all passes read the one file that was opened,
// whatever happens to its name meanwhile.
class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual ErrorCode read_lines(std::unique_ptr<InputFile>& file) = 0;
  // Read-only records; writing is kBadFileMode.
  virtual ErrorCode read_records(std::unique_ptr<RecordFile>& file) = 0;
  // The opened file's state now.
  virtual ErrorCode state(FileState& state) = 0;
};

enum class PathKind { kMissing, kFile, kDirectory };

// Advisory locks on the folders a conversion writes into, held while it
// lives. The system drops them when the program ends in any way.
class FolderLock {
 public:
  virtual ~FolderLock() = default;
};

// The name of a folder's lock file, never removed: a lock lives on the
// opened file, and a removed one could be taken twice.
inline constexpr const char* kLockFileName = ".lumconvert.lock";

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Inputs are regular files only: a FIFO, a device, a socket or a folder
  // is refused (kPathFileAccessError) without waiting for it.
  virtual ErrorCode open_source(const std::string& path, std::shared_ptr<InputSource>& source) = 0;
  // Creates a new file, exclusively and without following a link: whatever
  // is at the name already, a link included, makes it fail with
  // kPathFileAccessError, so nothing is ever written through a link someone
  // planted. The caller removes or backs up what was there first.
  virtual ErrorCode open_output(const std::string& path, std::unique_ptr<OutputFile>& file) = 0;
  // A staged output for `path` (see OutputFile): its temporary file is
  // created as open_output creates one, in the folder of `path`, under a
  // name that no output of the program has.
  virtual ErrorCode stage_output(const std::string& path, std::unique_ptr<OutputFile>& file) = 0;
  // Writable records, staged the same way.
  virtual ErrorCode stage_records(const std::string& path, std::unique_ptr<RecordFile>& file) = 0;
  virtual ErrorCode remove(const std::string& path) = 0;
  // Gives the entry at `from` the name `to`, replacing what `to` was. A link
  // is moved itself, never its target. Nothing at `from`: kFileNotFound; a
  // folder at `from` is not moved: kPathFileAccessError.
  virtual ErrorCode rename(const std::string& from, const std::string& to) = 0;
  virtual PathKind kind(const std::string& path) = 0;
  // The state of what is at the name: following a link, or of the link
  // itself. Nothing there: kFileNotFound.
  virtual ErrorCode state(const std::string& path, bool follow_link, FileState& state) = 0;
  // Entry names of a directory ("" is the current one), in no set order.
  virtual ErrorCode list_directory(const std::string& path, std::vector<std::string>& names) = 0;
  // Takes the conversion lock of every folder named ("" is the current
  // one; a folder named twice is locked once), in one fixed order whoever
  // asks, so that two programs that wait for each other's folders cannot
  // hold one each for ever. It never waits: kNone with `lock` null when
  // another program holds one of them, and none is then held (a caller that
  // is to wait asks again). A folder whose file system has no locks gives a
  // lock that holds nothing.
  virtual ErrorCode lock_folders(const std::vector<std::string>& folders, std::unique_ptr<FolderLock>& lock) = 0;
  // A new folder of the program's own under the system's temporary folder
  // ($TMPDIR, else /tmp) that only its owner may enter, for files no other
  // program is to see: false, with the failure in `problem`, when none can
  // be made; the folders of runs that ended without removing theirs (their
  // lock free) are removed first. remove_private_folder removes it with all
  // it holds. Both are
  // the system's (platform/private_folder.cc) unless a file system of its
  // own has its own.
  virtual bool make_private_folder(std::string& path, std::string& problem);
  virtual void remove_private_folder(const std::string& path);
};

}  // namespace lum
