#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/conversion.h"
#include "common/conversion_descriptor.h"
#include "common/conversion_progress.h"
#include "common/error_stage.h"
#include "common/job_result.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/file_table.h"
#include "platform/text_encoding.h"

// The linked export: a family data file becomes a GEDCOM file with one
// individual per person and the families that join them, children linked to
// their parents, so that a genealogy program shows the family tree rather
// than one stranger per event. It knows no screen: it is a conversion as the
// others are, run by whoever runs them.

namespace lum {

struct LinkedExportOptions {
  // The character set of a data file whose text is not UTF-8; code page
  // 437, the PC character set of the format, when none is given.
  std::optional<TextEncoding> encoding;
  // A file that is not a family data file is refused (kRefused) before
  // anything is written; one whose size is no whole number of records is
  // taken with a warning.
  bool refuse_other_files = true;
};

// The data file is read twice: once for the tables of people and families,
// once to write. The GEDCOM file is written as every output is: under a
// temporary name, given its name only once complete (an earlier file then
// kept as its backup, NAME~). After a cancellation or a failure nothing of
// the output is left and the earlier file keeps its name; the data file is
// never changed. The listener is asked before every record and person
// whether to stop and is told of both reads (records_read). Its counts:
// the records of the header, the individuals, families and child links
// written.
class LinkedExportJob : public Conversion {
 public:
  LinkedExportJob(FileTable& files, Clock& clock, ConversionProgress& progress,
                  const LinkedExportOptions& options = {});
  ~LinkedExportJob() override;

  // Opens the data file read only and reads its header.
  JobResult open_input(const std::string& data_file) override;
  // Takes the lock of the GEDCOM file's folder and creates it, staged.
  JobResult prepare_outputs(const std::string& gedcom_file) override;
  // Both reads, the GEDCOM file given its name, every file closed.
  JobResult convert() override;

  // Its output's temporary file goes with the discarding of the files.
  JobResult clean_up_after_disk_full(Stage stage) override;
  std::vector<std::string> files_after_disk_full(Stage stage) const override;
  Stage stage() const override;
  const JobCounts& counts() const override;

 private:
  class Run;
  std::unique_ptr<Run> run_;
};

std::unique_ptr<Conversion> make_linked_export_job(const ConversionContext& context);

// export --linked DATA GEDCOM: "-" writes standard output.
inline constexpr ConversionDescriptor kLinkedExportConversion{
    .command = "export",
    .option = "--linked",
    .summary = "one individual per person, with families",
    .input = {"data file", "DATA", ".DAT", false},
    .output = {"GEDCOM file", "GEDCOM", ".GED", true},
    .input_stage = stage::kExportOpenDataFile,
    .output_stage = stage::kExportWriteGedcom,
    .progress = ProgressPhases::kTwoReads,
    .make = make_linked_export_job,
};

// The linked export's result with its counts, for a caller that runs it
// whole (the tests, the benchmark).
struct LinkedExportResult : JobResult {
  JobCounts counts;
};

// Runs the job's steps in order on the system's paths of `files`; the first
// step that does not complete ends it.
LinkedExportResult run_linked_export(std::string_view data_file, std::string_view gedcom_file,
                                     const LinkedExportOptions& options, FileSystem& files, Clock& clock,
                                     ConversionProgress& progress);

}  // namespace lum
