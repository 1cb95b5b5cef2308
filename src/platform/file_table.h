#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/program_error.h"

namespace lum {

// A file the table opened, of the kind it was opened as, under its number.
// Only the table makes them: a pass handed the handles of what its step
// opened reads no file that another step happened to open under a number,
// and no output.
template <typename Kind>
class FileHandle {
 public:
  int number() const { return number_; }

 private:
  friend class FileTable;
  explicit FileHandle(int number) : number_(number) {}
  int number_;
};
using InputHandle = FileHandle<struct InputFileKind>;
using OutputHandle = FileHandle<struct OutputFileKind>;

// The program's open files under their fixed file numbers. Names are PC
// names; every failure throws ProgramError with the caller's location (a
// FileError, with the file, the step and the system's words, where a file
// is concerned), so a file stays in the table (and open) whatever the C++
// stack does.
//
// A run's inputs are each opened once: a later opening of the same name
// reads the file first opened from its start, whatever took its name since,
// and fails (kInputChanged) if that file's size or modification time has
// changed. The run's outputs are staged and appear only when published; the
// files it creates in place are removed only while they are still the files
// it created.
class FileTable {
 public:
  static constexpr int kMaxFiles = 15;

  explicit FileTable(FileSystem& fs) : fs_(fs) {}
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;
  ~FileTable() { discard_all(); }

  // Opens for sequential reading and gives the name the file was found
  // under: the exact name, else a match that differs only in case.
  InputHandle open_input(int number, std::string_view pc_name, Location at);
  // The name an open file was found or created under.
  template <typename Kind>
  const std::string& name_of(FileHandle<Kind> file) const {
    return slots_[static_cast<std::size_t>(file.number())].name;
  }
  // Creates a new file in place; anything already at the name (a link
  // included) is error 75, so callers first remove what was there.
  OutputHandle open_output(int number, std::string_view pc_name, Location at);
  // A new output under a temporary name, which takes the name only when
  // published (see FileSystem::stage_output). An output that is one of the
  // run's inputs, or whose backup would be, a folder or a lock file, is
  // refused first (kOutputIsInput).
  OutputHandle open_staged_output(int number, std::string_view pc_name, Location at);
  // Random access with 256-byte records. Writable: staged, as
  // open_staged_output. Read-only: the file must exist, found as open_input
  // finds it.
  std::string open_records(int number, std::string_view pc_name, bool writable, Location at);
  // The staged output under the number takes its name (an earlier file of
  // that name kept as NAME~), once every input of the run is found
  // unchanged; then it is closed. On failure it is gone and the name keeps
  // what it had. Once it has its name nothing undoes that: what failed
  // after (the folder's fsync) is given back as a warning's words, else "".
  std::string publish(int number, Location at);
  std::string publish(OutputHandle file, Location at) { return publish(file.number(), at); }

  void read_line(int number, std::string& line, Location at);
  // Without a copy; the view is valid until the file's next read or close.
  // Inline: every line of every pass comes through here, and nearly every
  // one is read without a failure.
  void read_line(int number, std::string_view& line, Location at) {
    InputFile* input =
        number >= 1 && number <= kMaxFiles ? slots_[static_cast<std::size_t>(number)].input.get() : nullptr;
    if (input == nullptr) fail_reading(number, error_code::kNone, at);
    const ErrorCode code = input->read_line(line);
    if (code != error_code::kNone) fail_reading(number, code, at);
  }
  void read_line(InputHandle file, std::string_view& line, Location at) { read_line(file.number(), line, at); }
  bool at_end(int number, Location at);
  bool at_end(InputHandle file, Location at) { return at_end(file.number(), at); }
  void write_line(int number, std::string_view line, Location at);
  void write_line(OutputHandle file, std::string_view line, Location at) { write_line(file.number(), line, at); }
  void read_record(int number, std::int64_t n, char* record, Location at);
  void write_record(int number, std::int64_t n, const char* record, Location at);
  // The bytes a random-access file holds, and the records, a last partial
  // one included (see RecordFile: RecordFile::kUnknownSize where the file
  // cannot tell).
  std::uint64_t byte_count(int number, Location at);
  std::uint64_t record_count(int number, Location at);

  void close(int number, Location at);
  template <typename Kind>
  void close(FileHandle<Kind> file, Location at) {
    close(file.number(), at);
  }
  // Closes every file; the first failure is raised once all are closed.
  void close_all(Location at);
  // Puts everything written so far on the disk.
  void flush_all(Location at);
  // Closes every file, flushing what can be flushed and ignoring failures.
  void close_all_quietly();
  // Closes without writing what is still buffered: for files about to go.
  void discard(int number);
  template <typename Kind>
  void discard(FileHandle<Kind> file) {
    discard(file.number());
  }
  void discard_all();

  // A file this run created in place is removed only while the name is
  // still that file: whatever took its name since is left alone.
  void remove(std::string_view pc_name, Location at);
  // The same, where a file that is not there is no error; a name that is
  // one of the run's inputs is kOutputIsInput.
  void remove_if_present(std::string_view pc_name, Location at);
  // Takes the conversion locks of the folders of the named files (see
  // FileSystem::lock_folders); null when another program holds one.
  std::unique_ptr<FolderLock> lock_folders(const std::vector<std::string>& pc_names, Location at);
  // The run's inputs, each checked against the state it was opened in.
  void check_inputs_unchanged(Location at);
  // Forgets the run's inputs and created files, the files being closed.
  void end_run();
  bool is_open(int number) const;
  // What the name is on the disk; kMissing too for a name that cannot be one.
  PathKind kind(std::string_view pc_name);

  // Names are from here on the system's own paths, as a shell passes them:
  // neither mapped from PC names nor looked up ignoring case (the command line).
  void use_system_paths() { system_paths_ = true; }
  FileSystem& file_system() { return fs_; }

 private:
  struct Slot {
    std::unique_ptr<InputFile> input;
    std::unique_ptr<OutputFile> output;
    std::unique_ptr<RecordFile> records;
    std::string name;  // as opened, for the failures' words
    bool open() const { return input || output || records; }
  };

  Slot& free_slot(int number, Location at);
  Slot& open_slot(int number, Location at);
  // The failure of a line's read: the file number's, when no input is open
  // under it, else `code`.
  [[noreturn]] void fail_reading(int number, ErrorCode code, Location at);
  // The host path to read a PC name from, and its PC form as found.
  std::string resolve_for_reading(std::string_view pc_name, std::string& found_pc_name, Location at);
  std::string host_path(std::string_view pc_name, Location at);
  static ErrorCode close_slot(Slot& slot);
  // The run's source for the path, opened on first use.
  InputSource& source(const std::string& path, std::string_view pc_name, Location at);
  // Refuses (kOutputIsInput) an output whose name is one of the run's
  // inputs, a folder's lock file or a folder ("." or "..", a name ending in
  // a separator), and a staged one that is a folder or whose backup name
  // (NAME~) is one of the inputs.
  void check_not_an_input(const std::string& path, bool staged, Location at);

  struct OpenedInput {
    std::shared_ptr<InputSource> source;
    FileState state;
    std::string name;  // as first opened, for the failures' words
  };

  FileSystem& fs_;
  std::array<Slot, kMaxFiles + 1> slots_{};
  bool system_paths_ = false;
  std::map<std::string, OpenedInput> inputs_;    // by host path
  std::map<std::string, FileIdentity> created_;  // by host path
};

}  // namespace lum
