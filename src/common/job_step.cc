#include "common/job_step.h"

#include "common/messages.h"
#include "common/recovery.h"

namespace lum {

void settle_unrecoverable_failure(FileTable& files, JobResult& result) {
  if (recovery_for(result.failure.code, result.failure.stage) != Recovery::kUnrecoverable) return;
  try {
    files.check_inputs_unchanged(result.failure.location);
  } catch (const FileError& changed) {
    result.failure = job_failure(changed, result.failure.stage);
  } catch (const ProgramError& changed) {
    result.failure = job_failure(changed, result.failure.stage);
  }
}

std::string late_failure_warning(const ProgramError& error) {
  return unrecoverable_error_text(error.code, error.location) + " after the output was complete";
}

std::string late_failure_warning(const FileError& error) {
  return error.file + ": cannot " + error.action + ": " + error.reason + "; " +
         late_failure_warning(static_cast<const ProgramError&>(error));
}

}  // namespace lum
