#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/program_error.h"
#include "support/memory_file_system.h"

namespace lum::testing {

inline bool is_write(FsOperation op) {
  return op == FsOperation::kWriteLine || op == FsOperation::kWriteRecord;
}

inline bool is_open_or_write(FsOperation op) {
  return is_write(op) || op == FsOperation::kOpenInput || op == FsOperation::kOpenOutput ||
         op == FsOperation::kOpenRecords;
}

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
  explicit FaultPlan(std::function<bool(FsOperation)> kinds, long long failing = 0,
                     ErrorCode with = error_code::kNone)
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

}  // namespace lum::testing
