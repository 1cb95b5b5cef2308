#pragma once

#include <cstdint>
#include <string>

#include "common/error_stage.h"
#include "platform/program_error.h"

// How a conversion's step ends. A conversion reports success as a value,
// never by throwing; its errors arrive here, with what the screens and the
// command line need to tell them.

namespace lum {

enum class JobEnd {
  kDone,        // the step (or the whole conversion) completed
  kCancelled,   // stopped at a poll; the job's Esc clean-up has run
  kFailed,      // see `failure`
  kFolderBusy,  // another program converts in this folder; nothing changed
  kRefused,     // the input is not what the job converts (`refusal` says why)
};

struct JobFailure {
  ErrorCode code;
  Location location;
  // The file operation under way (the error handler's stage).
  Stage stage = Stage::kNone;
  // The file concerned as it was named, what was being done to it
  // ("create", "read", ...) and the system's words for the cause; all
  // empty where no file is concerned (memory, a text cut).
  std::string file;
  std::string action;
  std::string reason;
};

struct JobResult {
  JobEnd end = JobEnd::kDone;
  JobFailure failure;   // for kFailed
  std::string refusal;  // for kRefused, as one line
  bool done() const { return end == JobEnd::kDone; }
};

// The counts of a completed conversion.
struct JobCounts {
  std::int64_t names = 0;
  std::int64_t families = 0;
  std::int64_t records = 0;
  // The linked export's: the people written and the children joined to
  // their families.
  std::int64_t individuals = 0;
  std::int64_t child_links = 0;
};

// Thrown inside a job at a poll that asks it to stop, once its clean-up has
// run; the job's step catches it and ends with kCancelled.
struct JobCancelled {};

// The failure that an error of a job's step becomes.
inline JobFailure job_failure(const ProgramError& error, Stage stage) {
  return JobFailure{error.code, error.location, stage, {}, {}, {}};
}
inline JobFailure job_failure(const FileError& error, Stage stage) {
  return JobFailure{error.code, error.location, stage, error.file, error.action, error.reason};
}

}  // namespace lum
