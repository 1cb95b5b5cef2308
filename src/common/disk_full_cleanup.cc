/*
 * Gives up open files first, then removes the named ones; names after a failed removal are left
 * untouched.
 */
#include "common/disk_full_cleanup.h"

#include "common/error_stage.h"
#include "common/locations.h"

namespace lum {

JobResult delete_after_disk_full(FileTable& files, const std::vector<std::string>& names) {
  files.discard_all();
  for (const std::string& name : names) {
    // Empty names are passed over, so a caller may list a file it never named.
    if (name.empty() || files.kind(name) == PathKind::kMissing) continue;
    try {
      files.remove(name, loc::kDiskFullCleanup);
    } catch (const FileError& error) {
      return JobResult{JobEnd::kFailed, job_failure(error, stage::kNone), {}};
    } catch (const ProgramError& error) {
      return JobResult{JobEnd::kFailed, job_failure(error, stage::kNone), {}};
    }
  }
  return JobResult{};
}

}  // namespace lum
