#include "platform/file_table.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/host_path.h"
#include "platform/pc_file_name.h"
#include "platform/system_reason.h"

namespace lum {
namespace {

[[noreturn]] void fail(ErrorCode code, Location at) { throw ProgramError{code, at}; }

// A named file's failure: what was being done and why.
[[noreturn]] void fail(ErrorCode code, Location at, const char* action, std::string_view name) {
  std::string reason = system_reason(code);
  if (reason.empty()) reason = error_code_name(code);
  throw FileError{{code, at}, std::string(name), action, std::move(reason)};
}

void check(ErrorCode code, Location at, const char* action, std::string_view name) {
  if (code != error_code::kNone) fail(code, at, action, name);
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

// The number is itself the index into slots_. The slot comes back still empty, and the caller's
// open call fills it.
FileTable::Slot& FileTable::free_slot(int number, Location at) {
  if (number < 1 || number > kMaxFiles) fail(error_code::kBadFileNameOrNumber, at);
  Slot& slot = slots_[static_cast<std::size_t>(number)];
  if (slot.open()) fail(error_code::kFileAlreadyOpen, at);
  return slot;
}

FileTable::Slot& FileTable::open_slot(int number, Location at) {
  if (number < 1 || number > kMaxFiles) fail(error_code::kBadFileNameOrNumber, at);
  Slot& slot = slots_[static_cast<std::size_t>(number)];
  if (!slot.open()) fail(error_code::kBadFileNameOrNumber, at);
  return slot;
}

// Answers false for a number out of range instead of throwing, which lets discard() and
// keep_on_failure() take any number.
bool FileTable::is_open(int number) const {
  return number >= 1 && number <= kMaxFiles && slots_[static_cast<std::size_t>(number)].open();
}

// With system_paths_ set, the name is already a host path and only an empty one is refused.
// Otherwise it is converted, and a name that cannot be converted throws.
std::string FileTable::host_path(std::string_view pc_name, Location at) {
  if (system_paths_) {
    if (pc_name.empty()) fail(error_code::kBadFileName, at, "use", pc_name);
    return std::string(pc_name);
  }
  std::string path;
  check(pc_name_to_host_path(pc_name, path), at, "use", pc_name);
  return path;
}

// Unlike host_path(), this does not throw for a bad name: what cannot be converted counts as
// missing.
PathKind FileTable::kind(std::string_view pc_name) {
  std::string path;
  if (system_paths_) {
    path = pc_name;
  } else if (pc_name_to_host_path(pc_name, path) != error_code::kNone) {
    return PathKind::kMissing;
  }
  return path.empty() ? PathKind::kMissing : fs_.kind(path);
}

std::string FileTable::resolve_for_reading(std::string_view pc_name, std::string& found_pc_name, Location at) {
  std::string path = host_path(pc_name, at);
  found_pc_name = std::string(pc_name);
  if (system_paths_ || fs_.kind(path) != PathKind::kMissing) return path;
  std::vector<std::string> names;
  std::string parent = host_parent(path);
  if (fs_.list_directory(parent, names) != error_code::kNone) return path;
  std::string leaf = host_leaf(path);
  const std::string* best = nullptr;
  for (const std::string& name : names) {
    if (equal_ignoring_case(name, leaf) && (best == nullptr || name < *best)) best = &name;
  }
  if (best == nullptr) return path;
  found_pc_name = std::string(pc_directory_part(pc_name)) + utf8_to_cp437(*best);
  return parent.empty() ? *best : (parent == "/" ? "/" + *best : parent + "/" + *best);
}

// The first call for a path opens it and notes its state. Later calls hand out the same source,
// but only while its state still equals that first one, so that two passes cannot read different
// contents.
InputSource& FileTable::source(const std::string& path, std::string_view pc_name, Location at) {
  auto known = inputs_.find(path);
  if (known != inputs_.end()) {
    FileState now;
    check(known->second.source->state(now), at, "read", pc_name);
    if (now != known->second.state) fail(error_code::kInputChanged, at);
    return *known->second.source;
  }
  OpenedInput opened;
  check(fs_.open_source(path, opened.source), at, "open", pc_name);
  check(opened.source->state(opened.state), at, "read", pc_name);
  opened.name = pc_name;
  // Reached only when opening and state both succeeded, so a failed opening is not remembered. The
  // map keeps the source alive until end_run().
  return *inputs_.emplace(path, std::move(opened)).first->second.source;
}

void FileTable::check_not_an_input(const std::string& path, bool staged, Location at) {
  const std::string leaf = host_leaf(path);
  // A staged output would find the folder only when it takes the name, at the end.
  if (leaf.empty() || leaf == "." || leaf == ".." || (staged && fs_.kind(path) == PathKind::kDirectory)) {
    throw FileError{{error_code::kOutputIsInput, at}, path, "create", "names a folder"};
  }
  // Publishing would move what stands at the name to NAME~ and put a file in
  // its place: a device (root's /dev/null) or a FIFO is never replaced. A
  // link to one is a name like any other.
  FileState standing;
  if (staged && fs_.state(path, false, standing) == error_code::kNone && standing.special) {
    throw FileError{{error_code::kOutputIsInput, at}, path, "create", "is no regular file (a device or a FIFO)"};
  }
  if (leaf == kLockFileName) {
    throw FileError{{error_code::kOutputIsInput, at}, path, "create", "is the name of the folder's lock file"};
  }
  if (inputs_.empty()) return;
  // The same name, or another name of the same file (a link).
  auto is_an_input = [&](const std::string& name) {
    if (inputs_.count(name) != 0) return true;
    FileState state;
    if (fs_.state(name, true, state) != error_code::kNone) return false;  // nothing there to be an input
    for (const auto& [input_path, input] : inputs_) {
      if (input.state.identity == state.identity) return true;
    }
    return false;
  };
  if (is_an_input(path)) fail(error_code::kOutputIsInput, at);
  // Publishing moves an earlier file of the name to NAME~, over what is there.
  if (staged && is_an_input(path + "~")) {
    throw FileError{
        {error_code::kOutputIsInput, at}, path, "create", "its backup name (the name with \"~\") is the input's"};
  }
}

void FileTable::check_inputs_unchanged(Location at) {
  for (auto& [path, input] : inputs_) {
    FileState now;
    check(input.source->state(now), at, "read", input.name);
    if (now != input.state) fail(error_code::kInputChanged, at);
  }
}

std::unique_ptr<FolderLock> FileTable::lock_folders(const std::vector<std::string>& pc_names, Location at) {
  std::vector<std::string> folders;
  for (const std::string& name : pc_names) folders.push_back(host_parent(host_path(name, at)));
  std::unique_ptr<FolderLock> lock;
  const ErrorCode code = fs_.lock_folders(folders, lock);
  if (code == error_code::kNone) return lock;
  // The failure names the folder whose lock failed: each is asked alone.
  std::string reason = system_reason(code);
  std::string failed = folders.empty() ? std::string() : folders.front();
  for (const std::string& folder : folders) {
    std::unique_ptr<FolderLock> alone;
    if (fs_.lock_folders({folder}, alone) != error_code::kNone) {
      failed = folder;
      break;
    }
  }
  if (reason.empty()) reason = error_code_name(code);
  throw FileError{{code, at},
                  failed.empty()  ? std::string(".")
                  : failed == "/" ? failed
                                  : failed + "/",
                  "lock",
                  std::move(reason)};
}

// Forgets inputs and created files but closes no slot. The next opening of a path notes a fresh
// state.
void FileTable::end_run() {
  inputs_.clear();
  created_.clear();
}

InputHandle FileTable::open_input(int number, std::string_view pc_name, Location at) {
  Slot& slot = free_slot(number, at);
  std::string found;
  std::string path = resolve_for_reading(pc_name, found, at);
  check(source(path, pc_name, at).read_lines(slot.input), at, "open", pc_name);
  slot.name = found;
  return InputHandle(number);
}

OutputHandle FileTable::open_output(int number, std::string_view pc_name, Location at) {
  Slot& slot = free_slot(number, at);
  std::string path = host_path(pc_name, at);
  check(fs_.open_output(path, slot.output), at, "create", pc_name);
  slot.name = pc_name;
  created_[path] = slot.output->identity();
  return OutputHandle(number);
}

OutputHandle FileTable::open_staged_output(int number, std::string_view pc_name, Location at) {
  Slot& slot = free_slot(number, at);
  std::string path = host_path(pc_name, at);
  check_not_an_input(path, true, at);
  check(fs_.stage_output(path, slot.output), at, "create", pc_name);
  slot.name = pc_name;
  return OutputHandle(number);
}

std::string FileTable::open_records(int number, std::string_view pc_name, bool writable, Location at) {
  Slot& slot = free_slot(number, at);
  std::string found(pc_name);
  if (writable) {
    std::string path = host_path(pc_name, at);
    check_not_an_input(path, true, at);
    check(fs_.stage_records(path, slot.records), at, "create", pc_name);
  } else {
    std::string path = resolve_for_reading(pc_name, found, at);
    check(source(path, pc_name, at).read_records(slot.records), at, "open", pc_name);
  }
  slot.name = found;
  return found;
}

std::string FileTable::publish(int number, Location at) {
  Slot& slot = open_slot(number, at);
  if (!slot.output && !slot.records) fail(error_code::kBadFileMode, at);
  try {
    check_inputs_unchanged(at);
  } catch (const ProgramError&) {
    discard(number);
    throw;
  }
  const std::string name = slot.name;
  const ErrorCode code = slot.output ? slot.output->publish() : slot.records->publish();
  const ErrorCode late = code != error_code::kNone ? error_code::kNone
                         : slot.output             ? slot.output->late_failure()
                                                   : slot.records->late_failure();
  slot = Slot{};
  check(code, at, "write", name);
  if (late == error_code::kNone) return {};
  std::string reason = system_reason(late);
  if (reason.empty()) reason = error_code_name(late);
  return name + ": in place and complete, but its folder could not be put on the disk: " + reason;
}

void FileTable::read_line(int number, std::string& line, Location at) {
  Slot& slot = open_slot(number, at);
  if (!slot.input) fail(error_code::kBadFileMode, at);
  check(slot.input->read_line(line), at, "read", slot.name);
}

// Throws in every case: for a slot that is not open, for one that is not a line input, or else
// with the given code and the file's name.
void FileTable::fail_reading(int number, ErrorCode code, Location at) {
  Slot& slot = open_slot(number, at);
  if (!slot.input) fail(error_code::kBadFileMode, at);
  fail(code, at, "read", slot.name);
}

bool FileTable::at_end(int number, Location at) {
  Slot& slot = open_slot(number, at);
  if (!slot.input) fail(error_code::kBadFileMode, at);
  return slot.input->at_end();
}

void FileTable::write_line(int number, std::string_view line, Location at) {
  Slot& slot = open_slot(number, at);
  if (!slot.output) fail(error_code::kBadFileMode, at);
  check(slot.output->write_line(line), at, "write", slot.name);
}

void FileTable::read_record(int number, std::int64_t n, char* record, Location at) {
  Slot& slot = open_slot(number, at);
  if (!slot.records) fail(error_code::kBadFileMode, at);
  // Tested while still signed: a negative number cast to unsigned would become a huge
  // valid-looking record number.
  if (n < 1) fail(error_code::kBadRecordNumber, at);
  check(slot.records->read_record(static_cast<std::uint64_t>(n), record), at, "read", slot.name);
}

void FileTable::write_record(int number, std::int64_t n, const char* record, Location at) {
  Slot& slot = open_slot(number, at);
  if (!slot.records) fail(error_code::kBadFileMode, at);
  if (n < 1) fail(error_code::kBadRecordNumber, at);
  check(slot.records->write_record(static_cast<std::uint64_t>(n), record), at, "write", slot.name);
}

std::uint64_t FileTable::byte_count(int number, Location at) {
  Slot& slot = open_slot(number, at);
  if (!slot.records) fail(error_code::kBadFileMode, at);
  std::uint64_t bytes = 0;
  check(slot.records->byte_count(bytes), at, "read", slot.name);
  return bytes;
}

std::uint64_t FileTable::record_count(int number, Location at) {
  const std::uint64_t bytes = byte_count(number, at);
  if (bytes == RecordFile::kUnknownSize) return bytes;
  // Rounds up, so a partial last record counts: 513 bytes give 768 / 256 = 3, and 0 bytes give 0.
  // kUnknownSize is returned above because adding to it would wrap round and yield 0.
  return (bytes + kRecordLength - 1) / kRecordLength;
}

// The slot is emptied whatever close() answers, so a failure does not block the number. The caller
// decides what to do with the code.
ErrorCode FileTable::close_slot(Slot& slot) {
  ErrorCode code = error_code::kNone;
  if (slot.input) code = slot.input->close();
  if (slot.output) code = slot.output->close();
  if (slot.records) code = slot.records->close();
  slot = Slot{};
  return code;
}

void FileTable::close(int number, Location at) {
  Slot& slot = open_slot(number, at);
  std::string name = slot.name;
  check(close_slot(slot), at, "close", name);
}

void FileTable::close_all(Location at) {
  ErrorCode first = error_code::kNone;
  std::string first_name;
  std::string first_reason;
  for (Slot& slot : slots_) {
    if (!slot.open()) continue;
    std::string name = slot.name;
    ErrorCode code = close_slot(slot);
    if (first == error_code::kNone && code != error_code::kNone) {
      first = code;
      first_name = std::move(name);
      first_reason = system_reason(code);
    }
  }
  if (first == error_code::kNone) return;
  throw FileError{
      {first, at}, first_name, "close", first_reason.empty() ? std::string(error_code_name(first)) : first_reason};
}

// Stops at the first failure, unlike close_all(), and leaves the slots open.
void FileTable::flush_all(Location at) {
  for (Slot& slot : slots_) {
    if (slot.output) check(slot.output->flush(), at, "write", slot.name);
    if (slot.records) check(slot.records->flush(), at, "write", slot.name);
  }
}

// Drops the error codes, so it does not throw for a failed close. Unlike discard_all(), it still
// flushes through close().
void FileTable::close_all_quietly() {
  for (Slot& slot : slots_) {
    if (slot.open()) close_slot(slot);
  }
}

void FileTable::discard(int number) {
  if (!is_open(number)) return;
  Slot& slot = slots_[static_cast<std::size_t>(number)];
  if (slot.output) slot.output->discard();
  if (slot.records) slot.records->discard();
  // Emptying the slot is enough for an input, which has nothing unwritten to throw away.
  slot = Slot{};
}

void FileTable::discard_all() {
  for (int n = 1; n <= kMaxFiles; ++n) discard(n);
}

void FileTable::remove(std::string_view pc_name, Location at) {
  std::string path = host_path(pc_name, at);
  auto created = created_.find(path);
  if (created != created_.end()) {
    FileState state;
    // Looks at the entry itself without following a link, so a link put in the file's place is not
    // taken for the file.
    check(fs_.state(path, false, state), at, "remove", pc_name);
    const bool ours = state.identity == created->second;
    created_.erase(created);
    // Something else now has the name and is left alone. The entry in created_ is gone either way,
    // so a second call would remove without this test.
    if (!ours) return;
  }
  check(fs_.remove(path), at, "remove", pc_name);
}

void FileTable::remove_if_present(std::string_view pc_name, Location at) {
  std::string path = host_path(pc_name, at);
  check_not_an_input(path, false, at);
  created_.erase(path);
  ErrorCode code = fs_.remove(path);
  if (code != error_code::kFileNotFound) check(code, at, "remove", pc_name);
}

}  // namespace lum
