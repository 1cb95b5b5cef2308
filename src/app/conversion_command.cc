#include "app/conversion_command.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

#include "app/account_report.h"
#include "app/commands.h"
#include "app/conversions.h"
#include "app/standard_streams.h"
#include "common/conversion.h"
#include "common/conversion_progress.h"
#include "common/file_names.h"
#include "common/locations.h"
#include "common/messages.h"
#include "import/import_job.h"
#include "platform/file_table.h"
#include "platform/host_path.h"
#include "platform/interruption.h"
#include "platform/private_folder.h"
#include "platform/scratch_file.h"

namespace lum {
namespace {

// Standard error as the conversion's screen: one progress line, redrawn in
// place while standard error is a terminal, the errors one line each, and the
// summary at the end. Signals answer the polls.
class CommandProgress : public ConversionProgress {
 public:
  CommandProgress(ProgressPhases phases, std::string from, std::string to, bool quiet, std::FILE* err,
                  bool err_is_terminal)
      : phases_(phases),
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
  void records_read(int read, std::int64_t done, std::int64_t total) override {
    read_ = read;
    records_ = done;
    total_ = total;
  }
  // A warning may name a file as the job was given it: escaped here.
  void warning(std::string_view text) override {
    if (quiet_) return;
    clear_line();
    put(error_line("warning: " + shown_safely(text)));
  }

  // The summary tells the job's own counts: the export's those of the
  // records it converted, not of the header.
  void completed(const JobCounts& counts) {
    completed_ = true;
    names_ = counts.names;
    families_ = counts.families;
    records_ = counts.records;
    individuals_ = counts.individuals;
    child_links_ = counts.child_links;
  }
  void waiting(bool on) {
    if (on == waiting_) return;
    waiting_ = on;
    if (live_) draw(progress_text());
  }

  void error(std::string_view text) {
    told_error_ = true;
    // A reader of standard output that has gone wants no word of it.
    if (output_ != nullptr && output_->output_closed()) return;
    clear_line();
    put(error_line(text));
    told_error_ = true;
  }
  bool told_error() const { return told_error_; }
  // Errors after a write to a closed standard output are not told.
  void quiet_once_closed(const StandardOutputFileSystem& output) { output_ = &output; }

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
      return text;
    }
    switch (phases_) {
      case ProgressPhases::kIndexPasses:
        text += with_thousands(names_) + " names, " + with_thousands(families_) + " families, " +
                with_thousands(records_) + " records";
        break;
      case ProgressPhases::kRecordLoop:
        text += with_thousands(records_) + (completed_ ? "" : " of " + with_thousands(total_)) + " records";
        break;
      case ProgressPhases::kTwoReads:
        if (completed_) {
          text += with_thousands(records_) + " records, " + with_thousands(individuals_) + " individuals, " +
                  with_thousands(families_) + " families, " + with_thousands(child_links_) + " children";
        } else {
          text += (read_ == 2 ? "writing " : "reading ") + with_thousands(records_) + " of " + with_thousands(total_) +
                  " records";
        }
        break;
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

  ProgressPhases phases_;
  std::string from_;
  std::string to_;
  bool quiet_;
  std::FILE* err_;
  bool live_;
  bool completed_ = false;
  bool waiting_ = false;
  bool told_error_ = false;
  const StandardOutputFileSystem* output_ = nullptr;
  bool write_failed_ = false;
  bool stopped_ = false;
  std::int64_t names_ = 0;
  std::int64_t families_ = 0;
  std::int64_t records_ = 0;
  std::int64_t total_ = 0;
  std::int64_t individuals_ = 0;
  std::int64_t child_links_ = 0;
  int read_ = 1;
  unsigned polls_ = 0;
  std::size_t drawn_ = 0;
  std::chrono::steady_clock::time_point last_draw_{};
};

// The three steps of the job, their failures told as lines; true when the
// conversion completed.
bool drive(Conversion& job, const CommandLine& command, const ConversionNames& names, CommandProgress& progress) {
  JobResult result = job.open_input(names.first);
  if (result.done()) {
    result = job.prepare_outputs(names.second);
    // Nothing has changed while another program holds the folder: the step
    // can be tried again until it is free, or a signal stops the wait.
    while (result.end == JobEnd::kFolderBusy && command.wait && pending_interrupt() == 0) {
      progress.waiting(true);
      std::this_thread::sleep_for(kLockRetry);
      if (pending_interrupt() != 0) break;
      result = job.prepare_outputs(names.second);
    }
    progress.waiting(false);
  }
  if (result.done()) result = job.convert();
  switch (result.end) {
    case JobEnd::kDone: progress.completed(job.counts()); return true;
    case JobEnd::kCancelled: return false;
    case JobEnd::kFolderBusy:
      if (pending_interrupt() == 0) progress.error(folder_in_use_text(names.second_shown));
      return false;
    case JobEnd::kRefused: progress.error(shown_safely(result.refusal)); return false;
    case JobEnd::kFailed: break;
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
// file or a backup of either, by name or through a link, or a folder.
// Empty when it can.
std::string report_problem(const std::string& report, const ConversionNames& names, FileSystem& files) {
  const std::string shown = shown_safely(report);
  auto same_file = [&](const std::string& other) {
    FileState a;
    FileState b;
    return files.state(report, true, a) == error_code::kNone && files.state(other, true, b) == error_code::kNone &&
           a.identity == b.identity;
  };
  auto names_file = [&](const std::string& file) { return report == file || same_file(file); };
  auto names_backup = [&](const std::string& file) { return report == file + "~" || same_file(file + "~"); };
  if (names.first != kStandardStreamName && (names_file(names.first) || names_backup(names.first))) {
    return shown + ": is the input " + names.first_shown + (names_file(names.first) ? " itself" : "'s backup") +
           "; nothing was changed";
  }
  if (names_file(names.second) || names_backup(names.second)) {
    return shown + ": is the data file " + names.second_shown + (names_file(names.second) ? " itself" : "'s backup") +
           "; nothing was changed";
  }
  if (report.back() == '/' || files.kind(report) == PathKind::kDirectory) {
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
    // The failures of the program's own that name both files, or say why
    // the output's name cannot be one.
    text = failure.reason.empty() ? names.second_shown + ": is the input " + names.first_shown + " itself"
                                  : names.second_shown + ": " + failure.reason;
    text += "; nothing was changed";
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
    case Recovery::kDiskFull: words = cleanup_message_text(failure.code); break;
    case Recovery::kUnrecoverable: words = unrecoverable_error_text(failure.code, failure.location); break;
  }
  if (words.empty()) return text;
  return text.empty() ? words : text + "; " + words;
}

ConversionNames conversion_names(const CommandLine& command, const ConversionDescriptor& conversion,
                                 FileSystem& files) {
  ConversionNames names;
  const bool from_input = conversion.input.may_be_stream && command.names[0] == kStandardStreamName;
  const bool to_output = conversion.output.may_be_stream && command.names[1] == kStandardStreamName;
  names.first = from_input ? std::string(kStandardStreamName)
                           : input_file_name(files, command.names[0], conversion.input.extension);
  names.second =
      to_output ? std::string(kStandardStreamName) : with_extension(command.names[1], conversion.output.extension);
  names.first_shown = from_input ? "standard input" : shown_safely(names.first);
  names.second_shown = to_output ? "standard output" : shown_safely(names.second);
  return names;
}

int run_conversion_command(const CommandLine& command, const CommandPlatform& platform) {
  const ConversionDescriptor* conversion = conversion_for(command);
  if (conversion == nullptr) {
    write_to(platform.err, error_line("no such conversion"));
    return 2;
  }
  return run_conversion_command(command, platform, *conversion);
}

int run_conversion_command(const CommandLine& command, const CommandPlatform& platform,
                           const ConversionDescriptor& conversion) {
  // An output that names a folder is refused by the conversion itself
  // (error 81), as the other outputs that cannot be.
  const ConversionNames given = conversion_names(command, conversion, platform.files);
  const bool to_output = given.second == kStandardStreamName && conversion.output.may_be_stream;
  // The report is an output beside the data file: refused where it would
  // replace the input, the data file or the backup of either.
  const std::string report = command.report.value_or(std::string());
  if (!report.empty() && report != kStandardStreamName) {
    if (std::string problem = report_problem(report, given, platform.files); !problem.empty()) {
      write_to(platform.err, error_line(problem));
      return 1;
    }
  }
  CommandProgress progress(conversion.progress, given.first_shown, given.second_shown, command.quiet, platform.err,
                           platform.err_is_terminal);
  ConversionNames names = given;

  // "-": the input is a copy of standard input kept beside the output; the
  // output is standard output.
  std::unique_ptr<StandardInputCopy> input_copy;
  if (conversion.input.may_be_stream && names.first == kStandardStreamName) {
    std::string problem;
    input_copy = StandardInputCopy::make(host_parent(names.second), platform.in, problem);
    if (!input_copy) {
      progress.error(problem);
      return 1;
    }
    names.first = input_copy->path();
  }
  StandardOutputFileSystem file_system(
      platform.files, platform.out,
      to_output || report == kStandardStreamName ? std::string(kStandardStreamName) : std::string());
  FileTable files(file_system);
  files.use_system_paths();
  progress.quiet_once_closed(file_system);

  bool done = false;
  std::string after_summary;
  {
    // The import's NAME.TMP, FAM.TMP and long lines' scratch file in a folder
    // of the run's own, removed however it ends: the current folder is never
    // written, locked or needed.
    std::string problem;
    const std::unique_ptr<PrivateFolder> working_folder = PrivateFolder::make(file_system, problem);
    if (!working_folder) {
      progress.error(problem);
      return 1;
    }
    ScratchFile::use_folder(working_folder->path());
    // Named by a script, a conversion refuses an input that is not what it
    // converts, and reads a legacy data file as it is told.
    const std::unique_ptr<Conversion> job = conversion.make(
        ConversionContext{files, progress, platform.clock, command.encoding, true, working_folder->path()});
    // The import keeps its account for the line after the summary and for
    // a report.
    auto* import = dynamic_cast<ImportJob*>(job.get());
    CsvAccountReport rows(files);
    if (import != nullptr && (!report.empty() || !command.quiet)) {
      import->keep_account(report.empty() ? nullptr : &rows, report);
    }
    done = drive(*job, command, names, progress);
    // As the menu's reset: what an unrecoverable error left open is closed,
    // written as far as it went.
    files.close_all_quietly();
    if (done && import != nullptr) after_summary = account_summary_text(names.first_shown, import->account_counts());
  }

  if (done) {
    progress.summary();
    progress.after_summary(after_summary);
  }
  if (int signal_number = pending_interrupt(); signal_number != 0 && done) {
    // The output had its name before the signal was seen: the run stands.
    progress.warning("signal " + std::to_string(signal_number) + " came once the output was complete; it is kept");
    return 0;
  } else if (signal_number != 0) {
    progress.interrupted(signal_number);
    return interrupt_exit_status(signal_number);
  }
  if (done) return 0;
  if (file_system.output_closed()) return kClosedPipeStatus;
  // Ended without its completion and without an error (no such path
  // today): still one line to say so.
  if (!progress.told_error()) progress.error("the conversion did not complete");
  return 1;
}

}  // namespace lum
