#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/conversion.h"
#include "common/conversion_descriptor.h"
#include "common/conversion_progress.h"
#include "common/error_stage.h"
#include "common/job_result.h"
#include "import/import_state.h"
#include "platform/file_table.h"

namespace lum {

// A GEDCOM file becomes a new family data file, in three steps that a front
// end calls in order. A step that fails can be called again (with another
// name) and the job goes on from there with everything else as it was: the
// GEDCOM file stays open while the data file is named again.
class ImportJob : public Conversion {
 public:
  ImportJob(FileTable& files, ConversionProgress& progress) : state_{files, progress, stage::kNone, {}, {}, {}} {}

  // Before the steps: the import keeps the account of what its data file
  // does not hold, its rows handed to `rows` where given. `report`, where
  // not empty, is an output beside the data file that the rows' writer
  // writes under AccountRequest::kReportFile: locked with the data file's
  // folder, tried when the data file is, staged, and given its name only
  // when the import succeeds.
  void keep_account(AccountRows* rows, std::string report);
  // The account's counts, once the import has completed.
  const AccountCounts& account_counts() const { return state_.account.counts; }

  // NAME.TMP and FAM.TMP in `folder`, a folder of this import's own that
  // no other conversion uses, instead of the current folder, which is then
  // neither written nor locked. Before prepare_data_file.
  void keep_index_files_in(std::string folder) { state_.index_folder = std::move(folder); }

  // Opens the GEDCOM file (its name with extension) for reading.
  JobResult open_gedcom_file(const std::string& name);
  // Takes the conversion locks of the data file's folder and of the current
  // one (NAME.TMP's and FAM.TMP's, where they stand there) before anything in them changes
  // (kFolderBusy, nothing changed, while another program holds one), and
  // proves that the data file can be created there. A file of its name stays
  // as it is until the data file is complete.
  JobResult prepare_data_file(const std::string& name);
  // The three passes; ends with the data file given its name (an earlier
  // file of that name kept as NAME~), every file closed, the index files
  // deleted and the locks given up. Cancelled in a pass: that pass's
  // clean-up. An unrecoverable failure in pass 3 gives the partial data
  // file its name as it stands.
  JobResult convert() override;

  JobResult open_input(const std::string& name) override { return open_gedcom_file(name); }
  JobResult prepare_outputs(const std::string& name) override { return prepare_data_file(name); }

  JobResult clean_up_after_disk_full(Stage stage) override;
  // The files a full disk at `stage` leaves to delete, in order.
  std::vector<std::string> files_after_disk_full(Stage stage) const override;

  Stage stage() const override { return state_.stage; }
  const JobCounts& counts() const override { return state_.counts; }
  // The GEDCOM file under the name it was found by, and the data file.
  const std::string& gedcom_file() const { return gedcom_file_; }
  const std::string& data_file() const { return data_file_; }

 private:
  ImportState state_;
  std::unique_ptr<FolderLock> folder_lock_;
  std::string gedcom_file_;
  std::string data_file_;
};

std::unique_ptr<Conversion> make_import_job(const ConversionContext& context);

// import GEDCOM DATA: "-" reads standard input.
inline constexpr ConversionDescriptor kImportConversion{
    .command = "import",
    .option = "",
    .summary = "GEDCOM file to LUM data file",
    .input = {"GEDCOM file", "GEDCOM", ".ged", true},
    .output = {"data file", "DATA", ".DAT", false},
    .input_stage = stage::kImportOpenGedcom,
    .output_stage = stage::kImportDataFile,
    .progress = ProgressPhases::kIndexPasses,
    .make = make_import_job,
};

}  // namespace lum
