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

void ImportJob::keep_account(AccountRows* rows, std::string report) {
  state_.account.kept = true;
  state_.account.rows = rows;
  state_.account.report = std::move(report);
}

JobResult ImportJob::open_gedcom_file(const std::string& name) {
  return run_job_step(state_.files, state_.stage, [&] {
    state_.stage = stage::kImportOpenGedcom;
    // Later passes open the file under the name it was found by.
    state_.gedcom.reset();
    const InputHandle gedcom = state_.files.open_input(kGedcomIn, name, loc::kImportOpenGedcom);
    gedcom_file_ = state_.files.name_of(gedcom);
    state_.gedcom = gedcom;
  });
}

JobResult ImportJob::prepare_data_file(const std::string& name) {
  bool busy = false;
  JobResult result = run_job_step(state_.files, state_.stage, [&] {
    FileTable& files = state_.files;
    // The data file's folder, and the current one for NAME.TMP and FAM.TMP
    // (the folder's: one import at a time may use them) unless they stand
    // in a folder of the import's own, before any file changes; held until
    // the import has deleted its index files or the job ends. Taken again
    // for a name asked again, which may be in another folder.
    folder_lock_.reset();
    state_.stage = stage::kNone;  // a failure to lock is unrecoverable
    std::vector<std::string> folders{name};
    if (state_.index_folder.empty()) folders.push_back(kNameIndexFile);
    if (!state_.account.report.empty()) folders.push_back(state_.account.report);
    folder_lock_ = files.lock_folders(folders, loc::kImportLockFolder);
    if (!folder_lock_) {
      busy = true;
      return;
    }
    // Proves the file can be made in its folder: its temporary file is made
    // and removed again. A file of that name stays as it is.
    state_.stage = stage::kImportDataFile;
    data_file_ = name;
    files.open_staged_output(kTrialDataFile, data_file_, loc::kImportTrialCreate);
    files.close(kTrialDataFile, loc::kImportTrialClose);  // unpublished: removed
    if (!state_.account.report.empty()) {
      files.open_staged_output(kTrialDataFile, state_.account.report, loc::kImportTrialReport);
      files.close(kTrialDataFile, loc::kImportTrialReportClose);
    }
  });
  if (busy) return JobResult{JobEnd::kFolderBusy, {}, {}};
  return result;
}

JobResult ImportJob::convert() {
  JobResult result = run_job_step(state_.files, state_.stage, [&] {
    GedcomFindings findings;  // from the passes before for the passes after
    // The rows are written record by record, so pass 1 learns what they
    // cannot wait for; a row shows a note record's whole text.
    if (state_.account.kept && state_.account.rows != nullptr) {
      findings.account_preview = std::make_unique<AccountPreview>();
      findings.notes.keep_whole_texts();
    }
    {
      // The NameIndex serves passes 1 and 2 only.
      NameIndex names;
      build_name_index(state_, gedcom_file_, names, findings);
      build_family_index(state_, names, gedcom_file_, findings);
    }
    assemble_records(state_, gedcom_file_, data_file_, findings);
    // The data file has its name: the import has succeeded.
    run_after_publishing(state_.progress, [&] {
      state_.files.remove(state_.index_file(kNameIndexFile), loc::kAssemblyDeleteNameIndex);
    });
    run_after_publishing(state_.progress, [&] {
      state_.files.remove(state_.index_file(kFamilyIndexFile), loc::kAssemblyDeleteFamilyIndex);
    });
    folder_lock_.reset();  // the folder's index files are gone
  });
  // What the pass's clean-up left open is only read from.
  if (result.end == JobEnd::kCancelled) state_.files.close_all_quietly();
  return result;
}

std::vector<std::string> ImportJob::files_after_disk_full(Stage stage) const {
  switch (stage) {
    case stage::kImportNameIndex: return {state_.index_file(kNameIndexFile)};
    case stage::kImportFamilyIndex: return {state_.index_file(kFamilyIndexFile), state_.index_file(kNameIndexFile)};
    case stage::kImportDataFile:
    case stage::kImportAssembly:
      // The data file's temporary file goes when the files are discarded;
      // its name still is the user's earlier file, which stays.
      return {state_.index_file(kFamilyIndexFile), state_.index_file(kNameIndexFile)};
    default: return {};
  }
}

JobResult ImportJob::clean_up_after_disk_full(Stage stage) {
  return delete_after_disk_full(state_.files, files_after_disk_full(stage));
}

std::unique_ptr<Conversion> make_import_job(const ConversionContext& context) {
  auto job = std::make_unique<ImportJob>(context.files, context.progress);
  if (!context.working_folder.empty()) job->keep_index_files_in(context.working_folder);
  return job;
}

}  // namespace lum
