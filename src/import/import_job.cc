#include "import/import_job.h"

#include <cstdint>

#include "common/disk_full_cleanup.h"
#include "common/error_stage.h"
#include "common/job_step.h"
#include "common/locations.h"
#include "common/temporary_files.h"
#include "import/data_file_pass.h"
#include "import/index_passes.h"
#include "import/name_index.h"
#include "import/note_records.h"

namespace lum {
namespace {

constexpr int kGedcomIn = 1;
constexpr int kTrialDataFile = 4;

}  // namespace

JobResult ImportJob::open_gedcom_file(const std::string& name) {
  return run_job_step(state_.stage, [&] {
    state_.stage = stage::kImportOpenGedcom;
    // Later passes open the file under the name it was found by.
    gedcom_file_ = state_.files.open_input(kGedcomIn, name, loc::kImportOpenGedcom);
  });
}

JobResult ImportJob::prepare_data_file(const std::string& name) {
  bool busy = false;
  JobResult result = run_job_step(state_.stage, [&] {
    // NAME.TMP and FAM.TMP are the folder's: one import at a time may use
    // them. Taken before the first file is changed, held until the import
    // has deleted them or the job ends.
    if (!folder_lock_) {
      state_.stage = stage::kNone;  // a failure to lock is unrecoverable
      std::unique_ptr<FolderLock> lock;
      if (ErrorCode e = state_.files.file_system().lock_folder(lock)) {
        throw ProgramError{e, loc::kImportLockFolder};
      }
      if (!lock) {
        busy = true;
        return;
      }
      folder_lock_ = std::move(lock);
    }
    // Proves the file can be made. A file of that name is kept as its
    // backup, and only once it is moved away is the name the output that a
    // disk-full cleanup deletes.
    state_.stage = stage::kImportDataFile;
    FileTable& files = state_.files;
    data_file_.clear();
    files.back_up(name, loc::kImportTrialBackUp);
    data_file_ = name;
    files.open_output(kTrialDataFile, data_file_, loc::kImportTrialCreate);
    files.close(kTrialDataFile, loc::kImportTrialClose);
    files.remove(data_file_, loc::kImportTrialDelete);
  });
  if (busy) return JobResult{JobEnd::kFolderBusy, {}, {}};
  return result;
}

JobResult ImportJob::convert() {
  JobResult result = run_job_step(state_.stage, [&] {
    std::int64_t expected_records = 0;
    NoteRecords notes;  // from pass 1 for pass 3
    {
      // The NameIndex serves passes 1 and 2 only.
      NameIndex names;
      expected_records = build_name_index(state_, names, notes);
      build_family_index(state_, names, gedcom_file_);
    }
    assemble_records(state_, gedcom_file_, data_file_, expected_records, notes);
    state_.files.remove(kNameIndexFile, loc::kAssemblyDeleteNameIndex);
    state_.files.remove(kFamilyIndexFile, loc::kAssemblyDeleteFamilyIndex);
    folder_lock_.reset();  // the folder's index files are gone
  });
  // What the pass's clean-up left open is only read from.
  if (result.end == JobEnd::kCancelled) state_.files.close_all_quietly();
  return result;
}

std::vector<std::string> ImportJob::files_after_disk_full(int stage) const {
  switch (stage) {
    case stage::kImportNameIndex:
      return {kNameIndexFile};
    case stage::kImportFamilyIndex:
      return {kFamilyIndexFile, kNameIndexFile};
    case stage::kImportDataFile:
    case stage::kImportAssembly:
      return {kFamilyIndexFile, kNameIndexFile, data_file_};
    default:
      return {};
  }
}

JobResult ImportJob::clean_up_after_disk_full(int stage) {
  return delete_after_disk_full(state_.files, files_after_disk_full(stage));
}

}  // namespace lum
