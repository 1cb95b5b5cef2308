#pragma once

#include <new>

#include "common/job_result.h"
#include "common/locations.h"

namespace lum {

// Runs one step of a job: its errors (running out of memory among them)
// and a cancellation become its result; `stage` is read after the step, so
// a failure carries the file operation that was under way.
template <typename Step>
JobResult run_job_step(const int& stage, Step step) {
  try {
    try {
      step();
    } catch (const std::bad_alloc&) {
      throw ProgramError{error_code::kOutOfMemory, loc::kOutOfMemory};
    }
  } catch (const JobCancelled&) {
    return JobResult{JobEnd::kCancelled, {}, {}};
  } catch (const FileError& error) {
    return JobResult{JobEnd::kFailed, job_failure(error, stage), {}};
  } catch (const ProgramError& error) {
    return JobResult{JobEnd::kFailed, job_failure(error, stage), {}};
  }
  return JobResult{};
}

}  // namespace lum
