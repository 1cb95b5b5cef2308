#include "app/conversion_command.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

#include "app/account_report.h"
#include "app/commands.h"
#include "app/standard_streams.h"
#include "common/conversion_progress.h"
#include "common/locations.h"
#include "common/messages.h"
#include "export/export_job.h"
#include "import/import_job.h"
#include "platform/file_table.h"
#include "platform/host_path.h"
#include "platform/interruption.h"

namespace lum {
namespace {

// Standard error as the conversion's screen: one progress line, redrawn in
// place while standard error is a terminal, the errors one line each, and the
// summary at the end. Signals answer the polls.
class CommandProgress : public ConversionProgress {
 public:
  CommandProgress(bool importing, std::string from, std::string to, bool quiet, std::FILE* err,
                  bool err_is_terminal)
      : importing_(importing),
        from_(std::move(from)),
        to_(std::move(to)),
        quiet_(quiet),
        err_(err),
        live_(!quiet && err_is_terminal) {}

  // Before every line of a conversion: the rare work is out of line, so
  // that the usual poll is a few tests.
  bool cancel_requested() override {
    if (live_ && (++polls_ & 0xFF) == 0) redraw_if_due();
    if (write_failed_ && !stopped_) stop_after_failed_write();
    return pending_interrupt() != 0;
  }
  void names_found(std::int64_t count) override { names_ = count; }
  void families_found(std::int64_t count) override { families_ = count; }
  void records_written(std::int64_t written, std::int64_t) override { records_ = written; }
  void export_started(std::string_view, std::string_view, std::int64_t total) override {
    records_ = 0;
    total_ = total;
  }
  void records_converted(std::int64_t done, std::int64_t total) override {
    records_ = done;
    total_ = total;
  }
  void warning(std::string_view text) override {
    if (quiet_) return;
    clear_line();
    put(error_line("warning: " + std::string(text)));
  }

  // The summary tells the job's own counts: the export's those of the
  // records it converted, not of the header.
  void completed(const JobCounts& counts) {
    completed_ = true;
    names_ = counts.names;
    families_ = counts.families;
    records_ = counts.records;
  }
  void waiting(bool on) {
    if (on == waiting_) return;
    waiting_ = on;
    if (live_) draw(progress_text());
  }

  void error(std::string_view text) {
    clear_line();
    put(error_line(text));
    told_error_ = true;
  }
  bool told_error() const { return told_error_; }

  void summary() {
    if (quiet_) return;
    clear_line();
    put(progress_text() + "\n");
  }
  // A line after the summary, where there is one.
  void after_summary(const std::string& text) {
    if (quiet_ || text.empty()) return;
    put(text + "\n");
  }

  void interrupted(int signal_number) {
    clear_line();
    if (!quiet_) {
      put(error_line("stopped by signal " + std::to_string(signal_number) +
                     (completed_ ? "" : "; the conversion was abandoned")));
    }
  }

 private:
  // Nothing can be told any more: the run ends, cleaned up as after a
  // full disk, with the closed pipe's words for whoever reads them.
  [[gnu::noinline]] void stop_after_failed_write() {
    stopped_ = true;
    throw ProgramError{error_code::kPipeClosed, loc::kReportWrite};
  }

  // Every few hundred polls: the line is redrawn at most ten times a second.
  [[gnu::noinline]] void redraw_if_due() {
    auto now = std::chrono::steady_clock::now();
    if (drawn_ != 0 && now - last_draw_ < std::chrono::milliseconds(100)) return;
    last_draw_ = now;
    draw(progress_text());
  }

  std::string progress_text() const {
    std::string text = from_ + " -> " + to_ + ": ";
    if (waiting_) {
      text += "waiting for the other conversion in this folder to end";
    } else if (importing_) {
      text += with_thousands(names_) + " names, " + with_thousands(families_) + " families, " +
              with_thousands(records_) + " records";
    } else if (completed_) {
      text += with_thousands(records_) + " records";
    } else {
      text += with_thousands(records_) + " of " + with_thousands(total_) + " records";
    }
    return text;
  }

  // A line that standard error refused (a closed pipe, a full device) ends
  // the conversion at its next poll.
  void draw(const std::string& text) {
    if (!draw_line_in_place(err_, text, drawn_)) write_failed_ = true;
  }

  void clear_line() {
    if (!clear_line_in_place(err_, drawn_)) write_failed_ = true;
  }

  void put(std::string_view text) {
    if (!write_to(err_, text)) write_failed_ = true;
  }

  bool importing_;
  std::string from_;
  std::string to_;
  bool quiet_;
  std::FILE* err_;
  bool live_;
  bool completed_ = false;
  bool waiting_ = false;
  bool told_error_ = false;
  bool write_failed_ = false;
  bool stopped_ = false;
  std::int64_t names_ = 0;
  std::int64_t families_ = 0;
  std::int64_t records_ = 0;
  std::int64_t total_ = 0;
  unsigned polls_ = 0;
  std::size_t drawn_ = 0;
  std::chrono::steady_clock::time_point last_draw_{};
};

// The three steps of either job, their failures told as lines; true when
// the conversion completed.
template <typename Job>
bool drive(Job& job, JobResult (Job::*first_step)(const std::string&),
           JobResult (Job::*second_step)(const std::string&), const CommandLine& command,
           const ConversionNames& names, CommandProgress& progress) {
  JobResult result = (job.*first_step)(names.first);
  if (result.done()) {
    result = (job.*second_step)(names.second);
    // Nothing has changed while another program holds the folder: the step
    // can be tried again until it is free, or a signal stops the wait.
    while (result.end == JobEnd::kFolderBusy && command.wait && pending_interrupt() == 0) {
      progress.waiting(true);
      std::this_thread::sleep_for(kLockRetry);
      if (pending_interrupt() != 0) break;
      result = (job.*second_step)(names.second);
    }
    progress.waiting(false);
  }
  if (result.done()) result = job.convert();
  switch (result.end) {
    case JobEnd::kDone:
      progress.completed(job.counts());
      return true;
    case JobEnd::kCancelled:
      return false;
    case JobEnd::kFolderBusy:
      if (pending_interrupt() == 0) progress.error(kFolderInUse);
      return false;
    case JobEnd::kRefused:
      progress.error(result.refusal);
      return false;
    case JobEnd::kFailed:
      break;
  }
  const Recovery recovery = recovery_for(result.failure.code, result.failure.stage);
  progress.error(failure_text(result.failure, recovery, names));
  if (recovery == Recovery::kDiskFull) {
    JobResult cleanup = job.clean_up_after_disk_full(result.failure.stage);
    if (cleanup.end == JobEnd::kFailed) {
      progress.error(failure_text(cleanup.failure, Recovery::kUnrecoverable, names));
    }
  }
  return false;
}

// Why the report cannot have its name: it names the GEDCOM file, the data
// file or a backup of either. Empty when it can.
std::string report_problem(const std::string& report, const ConversionNames& names) {
  const std::string shown = shown_safely(report);
  const bool from_input = names.first == kStandardStreamName;
  if (!from_input && (report == names.first || report == names.first + "~")) {
    return shown + ": is the input " + names.first_shown + (report == names.first ? " itself" : "'s backup") +
           "; nothing was changed";
  }
  if (report == names.second || report == names.second + "~") {
    return shown + ": is the data file " + names.second_shown + (report == names.second ? " itself" : "'s backup") +
           "; nothing was changed";
  }
  if (report.back() == '/' || (report.size() > 1 && report.ends_with("/."))) {
    return shown + ": is a folder; the report needs a file name";
  }
  return {};
}

}  // namespace

bool names_a_missing_file(ErrorCode code) {
  return code == error_code::kFileNotFound || code == error_code::kPathNotFound || code == error_code::kBadFileName;
}

std::string failure_text(const JobFailure& failure, Recovery recovery, const ConversionNames& names) {
  std::string text;
  if (failure.code == error_code::kOutputIsInput) {
    // The failures of the program's own that name both files.
    text = names.second_shown + ": is the input " + names.first_shown + " itself; nothing was changed";
  } else if (failure.code == error_code::kInputChanged) {
    text = names.first_shown + ": changed while it was converted; " + names.second_shown + " was not written";
  } else if (!failure.file.empty()) {
    const std::string file = failure.file == names.first    ? names.first_shown
                             : failure.file == names.second ? names.second_shown
                                                            : shown_safely(failure.file);
    text = file + ": cannot " + failure.action + ": " + failure.reason;
  }
  std::string words;
  switch (recovery) {
    case Recovery::kNoSuchFile:
      // The reason says it all; the screens' message only asks again.
      if (text.empty()) words = kNoSuchFileText;
      break;
    case Recovery::kDiskFull:
      words = cleanup_message_text(failure.code);
      break;
    case Recovery::kUnrecoverable:
      words = unrecoverable_error_text(failure.code, failure.location);
      break;
  }
  if (words.empty()) return text;
  return text.empty() ? words : text + "; " + words;
}

int run_conversion_command(const CommandLine& command, const CommandPlatform& platform, ConversionKind kind,
                           const ConversionNames& given) {
  const bool importing = kind == ConversionKind::kImport;
  // An output's name must name a file: "out/" would give the hidden
  // "out/.DAT", and a folder cannot be replaced.
  const std::string& output = command.names[1];
  if ((!output.empty() && output.back() == '/') || platform.files.kind(given.second) == PathKind::kDirectory) {
    write_to(platform.err, error_line((!output.empty() && output.back() == '/' ? shown_safely(output) : given.second_shown) +
                                      ": is a folder; the output needs a file name"));
    return 1;
  }
  // The report is an output beside the data file: refused where it would
  // replace the input, the data file or the backup of either.
  const std::string report = command.report.value_or(std::string());
  if (!report.empty() && report != kStandardStreamName) {
    std::string problem = report_problem(report, given);
    if (problem.empty() && platform.files.kind(report) == PathKind::kDirectory) {
      problem = shown_safely(report) + ": is a folder; the report needs a file name";
    }
    if (!problem.empty()) {
      write_to(platform.err, error_line(problem));
      return 1;
    }
  }
  CommandProgress progress(importing, given.first_shown, given.second_shown, command.quiet, platform.err,
                           platform.err_is_terminal);
  ConversionNames names = given;

  // "-": the import reads a copy of standard input kept beside its output;
  // the export writes standard output.
  std::unique_ptr<StandardInputCopy> input_copy;
  if (importing && names.first == kStandardStreamName) {
    std::string problem;
    input_copy = StandardInputCopy::make(host_parent(names.second), platform.in, problem);
    if (!input_copy) {
      progress.error(problem);
      return 1;
    }
    names.first = input_copy->path();
  }
  const bool to_output = (!importing && names.second == kStandardStreamName) || report == kStandardStreamName;
  StandardOutputFileSystem file_system(platform.files, platform.out,
                                       to_output ? std::string(kStandardStreamName) : std::string());
  FileTable files(file_system);
  files.use_system_paths();

  bool done = false;
  if (importing) {
    ImportJob job(files, progress);
    // The account is kept for the line after the summary and for a report.
    CsvAccountReport rows(files);
    if (!report.empty() || !command.quiet) job.keep_account(report.empty() ? nullptr : &rows, report);
    done = drive(job, &ImportJob::open_gedcom_file, &ImportJob::prepare_data_file, command, names, progress);
    // As the menu's reset: what an unrecoverable error left open is closed,
    // written as far as it went.
    files.close_all_quietly();
    if (done) {
      progress.summary();
      progress.after_summary(account_summary_text(names.first_shown, job.account_counts()));
    }
  } else {
    // Named by a script, the export refuses a file that is not a data file
    // and reads a legacy one as it is told.
    ExportOptions options;
    options.refuse_other_files = true;
    if (command.encoding) options.legacy_text = *command.encoding;
    ExportJob job(files, platform.clock, progress, options);
    done = drive(job, &ExportJob::open_data_file, &ExportJob::create_gedcom_file, command, names, progress);
    files.close_all_quietly();
    if (done) progress.summary();
  }

  if (int signal_number = pending_interrupt(); signal_number != 0) {
    progress.interrupted(signal_number);
    return interrupt_exit_status(signal_number);
  }
  if (done) return 0;
  // Ended without its completion and without an error (no such path
  // today): still one line to say so.
  if (!progress.told_error()) progress.error("the conversion did not complete");
  return 1;
}

}  // namespace lum
