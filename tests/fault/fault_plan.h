#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/program_error.h"
#include "platform/screen.h"
#include "support/harness.h"
#include "support/memory_file_system.h"

namespace lum::testing {

// Two people and their family, with one event each kind of record has: the
// smallest import that runs every pass and writes both kinds of record.
inline std::string small_family_gedcom() {
  return gedcom({"0 HEAD", "0 @I1@ INDI", "1 NAME John /Smith/", "1 BIRT", "2 DATE 1850", "1 FAMS @F1@", "0 @I2@ INDI",
                 "1 NAME Mary /Jones/", "1 FAMS @F1@", "0 @F1@ FAM", "1 HUSB @I1@", "1 WIFE @I2@", "1 MARR", "0 TRLR"});
}

inline bool is_write(FsOperation op) { return op == FsOperation::kWriteLine || op == FsOperation::kWriteRecord; }

inline bool is_open_or_write(FsOperation op) {
  return is_write(op) || op == FsOperation::kOpenInput || op == FsOperation::kOpenOutput ||
         op == FsOperation::kOpenRecords;
}

inline bool is_flush_or_close(FsOperation op) { return op == FsOperation::kFlush || op == FsOperation::kClose; }

// The steps that put a staged output in place: its fsync, the renames of
// the earlier file and of the temporary file, the folder's fsync.
inline bool is_sync_or_rename(FsOperation op) { return op == FsOperation::kSync || op == FsOperation::kRename; }

inline bool is_write_sync_or_rename(FsOperation op) { return is_write(op) || is_sync_or_rename(op); }

inline bool is_temporary_file(const std::string& name) { return name.find(".lumtmp-") != std::string::npos; }

using Files = std::map<std::string, std::string>;

inline Files all_files(const MemoryFileSystem& fs) {
  Files files;
  for (const std::string& name : fs.file_names()) files[name] = fs.file(name);
  return files;
}

// Fails the k-th operation of the chosen kinds once, with the given code,
// and notes what it failed, the files at that moment, and every file removed
// after it. With k = 0 nothing fails: the plan only counts.
struct FaultPlan {
  explicit FaultPlan(std::function<bool(FsOperation)> kinds, long long failing = 0, ErrorCode with = error_code::kNone)
      : chosen(std::move(kinds)), k(failing), code(with) {}

  std::function<bool(FsOperation)> chosen;
  long long k;
  ErrorCode code;

  long long seen = 0;
  // The operations of the chosen kinds up to the failure, in order.
  std::vector<std::pair<FsOperation, std::string>> operations;
  bool fired = false;
  FsOperation failed_operation{};
  std::string failed_path;
  Files files_at_fault;
  std::vector<std::string> removed_after;

  void install(MemoryFileSystem& fs) {
    fs.set_fault([this, &fs](FsOperation op, const std::string& path) { return on(fs, op, path); });
  }

  ErrorCode on(const MemoryFileSystem& fs, FsOperation op, const std::string& path) {
    if (fired) {
      if (op == FsOperation::kRemove) removed_after.push_back(path);
      return error_code::kNone;
    }
    if (!chosen(op)) return error_code::kNone;
    operations.emplace_back(op, path);
    if (++seen != k) return error_code::kNone;
    fired = true;
    failed_operation = op;
    failed_path = path;
    files_at_fault = all_files(fs);
    return code;
  }
};

// The failure came once the output had its name: only the folder's fsync
// follows the rename. The run has succeeded then, the failure a warning.
inline bool failed_after_rename(const FaultPlan& plan, const std::string& output) {
  return plan.failed_operation == FsOperation::kSync && plan.failed_path != output;
}

// At the key wait after the conversion: the failure's message, or, where the
// failure came after the output took its name, the completion.
inline void expect_message_unless_complete(Harness& h, const FaultPlan& plan, const std::string& output,
                                           const std::function<void()>& expect_message, const std::string& what) {
  if (failed_after_rename(plan, output)) {
    EXPECT_EQ(h.text(12, 29, 21), "Successful Completion") << what;
  } else {
    expect_message();
  }
}

// The files a run leaves when `plan` failed it and its clean-up ran: as
// they were at the failure, but no temporary file is left: no partial
// output takes its name. A failure of the publishing itself leaves the
// earlier file at its name.
inline Files expected_files_after(const FaultPlan& plan, const std::string& output) {
  Files files;
  for (const auto& [name, bytes] : plan.files_at_fault) {
    if (!is_temporary_file(name)) files[name] = bytes;
  }
  const bool publishing = is_sync_or_rename(plan.failed_operation);
  if (publishing && files.count(output + "~") != 0 && files.count(output) == 0) {
    // The temporary file's rename failed: the earlier file has its name back.
    files[output] = files[output + "~"];
    files.erase(output + "~");
  }
  return files;
}

// The message blocks that the checks expect at the program's wait.
inline void expect_disk_full_message(
    Harness& h, const std::string& what,
    const std::string& text = "The disk is full, please provide more room for the conversion file.") {
  EXPECT_EQ(h.text(11, 6, static_cast<int>(text.size())), text) << what;
  EXPECT_EQ(h.text(12, 27, 25), "Press any key to continue") << what;
}

inline void expect_unrecoverable_message(Harness& h, ErrorCode code, const std::string& what) {
  EXPECT_EQ(h.text(15, 20, 35), "Unrecoverable error #" + number_text(code.value) + "  on line  ") << what;
  EXPECT_EQ(h.text(16, 27, 25), "Press any key to continue") << what;
}

// What a clean run of a conversion does: the operations of the chosen
// kinds, in order, and the output file it writes.
struct CleanRun {
  std::vector<std::pair<FsOperation, std::string>> operations;
  std::string output;
};

inline CleanRun clean_run(const std::function<bool(FsOperation)>& chosen, const std::function<void(Harness&)>& prepare,
                          const std::function<void(Harness&)>& type, const std::string& output) {
  Harness h(Harness::Storage::kMemory);
  prepare(h);
  FaultPlan counting(chosen);
  counting.install(*h.memory());
  h.any_key();
  type(h);
  h.then([&] { EXPECT_EQ(h.text(12, 29, 21), "Successful Completion"); });
  h.any_key();
  h.run();
  return {counting.operations, h.read_file(output)};
}

// The menu is back with nothing left over: the same conversion typed again
// (by `type`) in the same run writes the same output as a clean run did. A
// partial output that the failure left is then kept as its backup.
inline void expect_following_run_succeeds(Harness& h, const std::function<void(Harness&)>& type,
                                          const std::string& output, const std::string& clean_output,
                                          const std::vector<std::string>& files, const std::string& what) {
  auto expected = std::make_shared<std::vector<std::string>>(files);
  auto left = std::make_shared<std::string>();
  h.then([&h, output, expected, left] {
    if (!h.exists(output)) return;
    *left = h.read_file(output);
    expected->push_back(output + "~");
    std::sort(expected->begin(), expected->end());
  });
  type(h);
  h.then([&h, what] { EXPECT_EQ(h.text(12, 29, 21), "Successful Completion") << what; });
  h.any_key();
  h.then([&h, output, &clean_output, expected, left, what] {
    EXPECT_EQ(h.text(4, 33, 9), "Main Menu") << what;
    EXPECT_EQ(h.read_file(output), clean_output) << what;
    EXPECT_EQ(h.memory()->file_names(), *expected) << what;
    if (h.exists(output + "~")) {
      EXPECT_EQ(h.read_file(output + "~"), *left) << what;
    }
  });
}

}  // namespace lum::testing
