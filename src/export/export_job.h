#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/conversion.h"
#include "common/conversion_descriptor.h"
#include "common/conversion_progress.h"
#include "common/error_stage.h"
#include "common/job_result.h"
#include "datafile/family_data_file.h"
#include "export/character_set.h"
#include "export/gedcom_writers.h"
#include "platform/clock.h"
#include "platform/file_table.h"
#include "platform/text_encoding.h"

namespace lum {

// What the command line asks of the export beyond what the menu does.
struct ExportOptions {
  // What a data file's text is read in when it is not all UTF-8: by
  // default code page 437, the PC character set of the format's own era.
  TextEncoding legacy_text = TextEncoding::kCp437;
  // A file that is not a family data file is refused (kRefused) before
  // anything is written. The menu takes any file, as it always has.
  bool refuse_other_files = false;
};

// A family data file becomes a new GEDCOM file, in three steps that a front
// end calls in order. A step that fails can be called again (with another
// name): the data file stays open while the GEDCOM file is named again.
class ExportJob : public Conversion {
 public:
  ExportJob(FileTable& files, Clock& clock, ConversionProgress& progress, const ExportOptions& options = {});

  // Opens the data file (its name with extension), read only; with
  // `refuse_other_files`, a file that is no family data file is refused and
  // one whose size is no whole number of records is taken with a warning.
  JobResult open_data_file(const std::string& name);
  // Takes the conversion lock of the GEDCOM file's folder (kFolderBusy,
  // nothing changed, while another program holds it) and creates the file
  // under a temporary name; a file of its name stays as it is until the
  // GEDCOM file is complete.
  JobResult create_gedcom_file(const std::string& name);
  // Writes the header, every record and the trailer, gives the GEDCOM file
  // its name (an earlier file of that name kept as NAME~) and closes every
  // file. Cancelled or failed: the temporary file is removed.
  JobResult convert() override;

  JobResult open_input(const std::string& name) override { return open_data_file(name); }
  JobResult prepare_outputs(const std::string& name) override { return create_gedcom_file(name); }

  JobResult clean_up_after_disk_full(Stage stage) override;
  std::vector<std::string> files_after_disk_full(Stage stage) const override;

  Stage stage() const override { return stage_; }
  const JobCounts& counts() const override { return counts_; }
  // The data file under the name it was found by, and the GEDCOM file.
  const std::string& data_file() const { return data_file_name_; }
  const std::string& gedcom_file() const { return gedcom_file_name_; }

 private:
  void write_all();
  std::string data_file_refusal();
  DataFileText find_character_set(std::uint64_t held);
  void read_event_record(std::int64_t n, Location at);
  void write_header(CharacterSet character_set);
  void classify();
  [[noreturn]] void abandon();

  FileTable& files_;
  Clock& clock_;
  ConversionProgress& progress_;
  ExportOptions options_;
  Stage stage_ = stage::kNone;
  JobCounts counts_;
  FamilyDataFile data_file_;
  GedcomWriter writer_;
  std::optional<OutputHandle> gedcom_;  // once created
  CharacterSetFinder finder_;
  std::unique_ptr<FolderLock> folder_lock_;
  std::string data_file_name_;
  std::string gedcom_file_name_;
  std::int64_t last_record_number_ = 0;
  std::int64_t current_record_number_ = 2;
};

std::unique_ptr<Conversion> make_export_job(const ConversionContext& context);

// export DATA GEDCOM: "-" writes standard output.
inline constexpr ConversionDescriptor kExportConversion{
    .command = "export",
    .option = "",
    .summary = "LUM data file to GEDCOM file",
    .input = {"data file", "DATA", ".DAT", false},
    .output = {"GEDCOM file", "GEDCOM", ".GED", true},
    .input_stage = stage::kExportOpenDataFile,
    .output_stage = stage::kExportWriteGedcom,
    .progress = ProgressPhases::kRecordLoop,
    .make = make_export_job,
};

}  // namespace lum
