#pragma once

#include <new>

#include "common/job_result.h"
#include "common/locations.h"
#include "platform/file_table.h"

namespace lum {

// What follows a failure that nothing recovers from (the decision table's
// third way), before anyone is told of it: an input that changed during
// the run explains whatever failed after it and becomes the failure, and a
// staged output kept on failure (the import's partial data file) takes its
// name as it stands. Should that publishing fail too, the output is gone and
// the first failure is told.
void settle_unrecoverable_failure(FileTable& files, JobResult& result);

// Runs one step of a job: its errors (running out of memory among them)
// and a cancellation become its result; `stage` is read after the step, so
// a failure carries the file operation that was under way.
template <typename Step>
JobResult run_job_step(FileTable& files, const Stage& stage, Step step) {
  JobResult result;
  try {
    try {
      step();
    } catch (const std::bad_alloc&) {
      throw ProgramError{error_code::kOutOfMemory, loc::kOutOfMemory};
    }
  } catch (const JobCancelled&) {
    return JobResult{JobEnd::kCancelled, {}, {}};
  } catch (const FileError& error) {
    result = JobResult{JobEnd::kFailed, job_failure(error, stage), {}};
  } catch (const ProgramError& error) {
    result = JobResult{JobEnd::kFailed, job_failure(error, stage), {}};
  }
  if (result.end == JobEnd::kFailed) settle_unrecoverable_failure(files, result);
  return result;
}

}  // namespace lum
