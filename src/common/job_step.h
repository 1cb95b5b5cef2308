#pragma once

#include <new>
#include <string>

#include "common/conversion_progress.h"
#include "common/job_result.h"
#include "common/locations.h"
#include "platform/file_table.h"

namespace lum {

// What follows a failure that nothing recovers from (the decision table's
// third way), before anyone is told of it: an input that changed during
// the run explains whatever failed after it and becomes the failure. No
// output takes its name after a failure: the staged ones are discarded
// with the files, and the earlier files keep their names.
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

// The words of a failure that came after the output took its name.
std::string late_failure_warning(const ProgramError& error);
std::string late_failure_warning(const FileError& error);

// A step of a job after its output took its name (closing, removing the
// index files): the run has succeeded by then, so a failure is told as a
// warning, not as the job's failure.
template <typename Step>
void run_after_publishing(ConversionProgress& progress, Step step) {
  try {
    step();
  } catch (const FileError& error) {
    progress.warning(late_failure_warning(error));
  } catch (const ProgramError& error) {
    progress.warning(late_failure_warning(error));
  } catch (const std::bad_alloc&) {
    progress.warning(late_failure_warning(ProgramError{error_code::kOutOfMemory, loc::kOutOfMemory}));
  }
}

// Publishes the staged output (its handle, or its number), then runs `rest` as above.
template <typename File, typename Rest>
void publish_then(FileTable& files, File file, Location at, ConversionProgress& progress, Rest rest) {
  const std::string late = files.publish(file, at);
  if (!late.empty()) progress.warning(late);
  run_after_publishing(progress, rest);
}

}  // namespace lum
