#include "export/export_job.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "common/build_settings.h"
#include "common/disk_full_cleanup.h"
#include "common/error_stage.h"
#include "common/job_step.h"
#include "common/locations.h"
#include "export/event_classification.h"
#include "export/export_header.h"
#include "platform/utf8.h"

namespace lum {
namespace {

constexpr int kGedcomFile = 1;
constexpr int kDataFile = 2;
constexpr int kExistenceTestFile = 3;
constexpr std::int64_t kFirstEventRecord = 2;

}  // namespace

ExportJob::ExportJob(FileTable& files, Clock& clock, ConversionProgress& progress, const ExportOptions& options)
    : files_(files),
      clock_(clock),
      progress_(progress),
      options_(options),
      data_file_(files, kDataFile),
      writer_(files, data_file_.current()) {}

JobResult ExportJob::open_data_file(const std::string& name) {
  std::string refusal;
  JobResult result = run_job_step(files_, stage_, [&] {
    stage_ = stage::kExportOpenDataFile;
    // A sequential open fails on a missing file, where the record open that
    // follows must not be the one to find out.
    files_.open_input(kExistenceTestFile, name, loc::kExportTestDataFile);
    files_.close(kExistenceTestFile, loc::kExportCloseTestFile);
    // Read only: the export never writes the data file, which may be
    // write-protected. The name shown is the one the file was found under.
    data_file_name_ = data_file_.open(name, false, loc::kExportOpenDataFile);
    if (options_.refuse_other_files) refusal = data_file_refusal();
  });
  if (result.done() && !refusal.empty()) return JobResult{JobEnd::kRefused, {}, refusal};
  return result;
}

// Before anything is written: a file that is no family data file is
// refused; one whose size is no whole number of records is taken, with a
// warning.
std::string ExportJob::data_file_refusal() {
  data_file_.read_header(loc::kExportCheckHeader);
  std::string warning;
  std::string refusal = data_file_.refusal(data_file_name_, loc::kExportCheckLength, warning);
  if (!warning.empty()) progress_.warning(warning);
  return refusal;
}

JobResult ExportJob::create_gedcom_file(const std::string& name) {
  bool busy = false;
  JobResult result = run_job_step(files_, stage_, [&] {
    // The folder written into, before anything is created in it; taken
    // again for a name asked again, which may be in another folder.
    folder_lock_.reset();
    gedcom_.reset();
    stage_ = stage::kNone;  // a failure to lock is unrecoverable
    folder_lock_ = files_.lock_folders({name}, loc::kExportLockFolder);
    if (!folder_lock_) {
      busy = true;
      return;
    }
    stage_ = stage::kExportWriteGedcom;
    // Written under a temporary name, which the GEDCOM file takes only once
    // it is complete; a file of that name stays as it is until then.
    gedcom_file_name_ = name;
    gedcom_ = files_.open_staged_output(kGedcomFile, gedcom_file_name_, loc::kExportCreateGedcom);
  });
  if (busy) return JobResult{JobEnd::kFolderBusy, {}, {}};
  return result;
}

JobResult ExportJob::convert() {
  return run_job_step(files_, stage_, [&] { write_all(); });
}

void ExportJob::write_all() {
  last_record_number_ = data_file_.read_header(loc::kExportReadHeader) + 1;
  const std::uint64_t held = files_.record_count(kDataFile, loc::kExportFileLength);
  const DataFileText text = find_character_set(held);
  current_record_number_ = kFirstEventRecord;
  writer_.write_into(gedcom_.value());
  writer_.start_numbers(1, 1);
  writer_.write_text_as(text);
  write_header(text.written);
  progress_.export_started(data_file_name_, gedcom_file_name_, last_record_number_ - 1);

  while (current_record_number_ < last_record_number_ + 1) {
    if (progress_.cancel_requested()) abandon();
    // Every record beyond the file's end reads as zero bytes and converts
    // to nothing: the last one stands for them all.
    if (static_cast<std::uint64_t>(current_record_number_) > held) {
      current_record_number_ = last_record_number_;
    }
    read_event_record(current_record_number_, loc::kExportReadEventRecord);
    // Those beyond the file's end, read as zero bytes, convert nothing.
    counts_.records =
        static_cast<std::int64_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(current_record_number_), held)) -
        1;
    progress_.records_converted(current_record_number_ - 1, last_record_number_ - 1);
    classify();
    ++current_record_number_;
  }
  // The file is whole and closed before anyone is told that it is done: a
  // window closed at the message leaves nothing unwritten.
  files_.write_line(gedcom_.value(), "0 TRLR", loc::kExportWriteTrailer);
  publish_then(files_, gedcom_.value(), loc::kExportPublishGedcom, progress_,
               [&] { files_.close_all(loc::kExportCloseFiles); });
  folder_lock_.reset();
}

// One read of the records before the header is written: are the lines
// all UTF-8, and is what is written all ASCII? The writers themselves run
// on a record with their lines sent to the finder, so the answer is told
// by exactly what the record loop builds. Most records need not run: one
// of ASCII bytes only builds nothing else, and once a line beyond ASCII
// came, one whose fields are UTF-8 cannot change the answer. The read
// stops once the lines are to be read in the legacy character set and
// something beyond ASCII is written. A cancellation works as in the record
// loop; nothing new is told.
DataFileText ExportJob::find_character_set(std::uint64_t held) {
  finder_ = CharacterSetFinder(options_.legacy_text);
  finder_.add(settings::kHeaderNote);
  for (std::string_view text : settings::kHeaderContinuations) finder_.add(text);
  writer_.start_numbers(1, 1);
  writer_.send_lines_to(&finder_);
  for (std::int64_t n = kFirstEventRecord; n < last_record_number_ + 1 && !finder_.settled(); ++n) {
    if (progress_.cancel_requested()) abandon();
    if (static_cast<std::uint64_t>(n) > held) n = last_record_number_;  // as the record loop
    // CR, LF and NUL, blanks to the writers, make no difference to either test.
    data_file_.read_event_record(n, loc::kExportScanEventRecord);
    Record& record = data_file_.current();
    if (finder_.utf8_changes_nothing() ? fields_written_are_utf8(record)
                                       : all_ascii(std::string_view(record.data(), kRecordLength))) {
      continue;
    }
    blank_line_breaks(record);
    classify();
  }
  writer_.send_lines_to(nullptr);
  return finder_.result();
}

void ExportJob::read_event_record(std::int64_t n, Location at) {
  data_file_.read_event_record(n, at);
  blank_line_breaks(data_file_.current());
}

// Through the writer, so that the build texts are read as the records' text is.
void ExportJob::write_header(CharacterSet character_set) { writer_.write_header(clock_.today(), character_set); }

// The eight tests, each made on its own.
void ExportJob::classify() {
  std::string_view event_type = data_file_.current().get(event_field::kEventType);
  for (const ClassificationTest& test : kClassificationTests) {
    if (!matches(test, event_type)) continue;
    if (test.writer == ExportWriter::kMarriage) {
      writer_.write_marriage();
      writer_.next_family_number();
    } else {
      writer_.write_event_individual(test.event_line);
      writer_.next_individual_number();
    }
  }
}

// Cancelled: nothing of the GEDCOM file is kept, its temporary file
// included, so nothing buffered is written.
void ExportJob::abandon() {
  files_.discard_all();
  throw JobCancelled{};
}

// The GEDCOM file's temporary file goes when the files are discarded; its
// name still is the user's earlier file, which stays.
std::vector<std::string> ExportJob::files_after_disk_full(Stage /*stage*/) const { return {}; }

JobResult ExportJob::clean_up_after_disk_full(Stage stage) {
  return delete_after_disk_full(files_, files_after_disk_full(stage));
}

std::unique_ptr<Conversion> make_export_job(const ConversionContext& context) {
  ExportOptions options;
  options.refuse_other_files = context.refuse_other_files;
  if (context.encoding) options.legacy_text = *context.encoding;
  return std::make_unique<ExportJob>(context.files, context.clock, context.progress, options);
}

}  // namespace lum
