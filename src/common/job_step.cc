/*
 * Lets a changed input replace an unrecoverable failure, then gives the kept output its name;
 * other failures leave at once, untouched.
 */
#include "common/job_step.h"

#include "common/recovery.h"

namespace lum {

void settle_unrecoverable_failure(FileTable& files, JobResult& result) {
  if (recovery_for(result.failure.code, result.failure.stage) != Recovery::kUnrecoverable) return;
  try {
    files.check_inputs_unchanged(result.failure.location);
  } catch (const FileError& changed) {
    // The stage stays that of the step that failed.
    result.failure = job_failure(changed, result.failure.stage);
  } catch (const ProgramError& changed) {
    result.failure = job_failure(changed, result.failure.stage);
  }
  try {
    files.publish_kept(loc::kKeepPartialOutput);
  } catch (const ProgramError&) {
  }
}

}  // namespace lum
