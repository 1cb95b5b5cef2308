#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "app/commands.h"
#include "app/conversion_command.h"
#include "common/error_stage.h"
#include "common/file_names.h"
#include "common/locations.h"
#include "common/messages.h"
#include "export/linked_export.h"
#include "platform/file_table.h"
#include "platform/interruption.h"

// export --linked: a data file to a GEDCOM file of people and families.

namespace lum {
namespace {

// The progress line on standard error, redrawn in place at most ten times a
// second while it is a terminal; a signal stops the export at its next poll.
class StandardErrorProgress : public ConversionProgress {
 public:
  StandardErrorProgress(std::string names, bool live, std::FILE* err)
      : names_(std::move(names)), live_(live), err_(err) {}

  bool cancel_requested() override { return pending_interrupt() != 0; }

  void records_read(int read, std::int64_t done, std::int64_t total) override {
    if (!live_ || (++calls_ & 0xFF) != 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (drawn_ != 0 && now - last_draw_ < std::chrono::milliseconds(100)) return;
    last_draw_ = now;
    draw_line_in_place(err_, names_ + ": " + (read == 1 ? "reading " : "writing ") + with_thousands(done) +
                                 " of " + with_thousands(total) + " records",
                       drawn_);
  }

  void waiting() {
    if (live_) draw_line_in_place(err_, names_ + ": waiting for the other conversion in this folder to end", drawn_);
  }

  void clear() { clear_line_in_place(err_, drawn_); }

 private:
  std::string names_;
  bool live_;
  std::FILE* err_;
  unsigned calls_ = 0;
  std::size_t drawn_ = 0;
  std::chrono::steady_clock::time_point last_draw_{};
};

// --wait: asks for the GEDCOM file's folder ten times a second until no
// other program holds it (then the export runs again, and takes it), or a
// signal stops the wait. Another failure to lock is the export's to tell.
bool wait_for_folder(FileSystem& files, const std::string& gedcom_file) {
  FileTable table(files);
  table.use_system_paths();
  while (pending_interrupt() == 0) {
    try {
      if (table.lock_folders({gedcom_file}, loc::kLinkedLockFolder)) return true;
    } catch (const ProgramError&) {
      return true;
    }
    std::this_thread::sleep_for(kLockRetry);
  }
  return false;
}

}  // namespace

int run_linked_export_command(const CommandLine& command, const CommandPlatform& platform) {
  const std::string input = input_file_name(platform.files, command.names[0], ".DAT");
  const ConversionNames shown{input, with_extension(command.names[1], ".GED"), shown_safely(input),
                              shown_safely(with_extension(command.names[1], ".GED"))};
  const std::string names = shown.first_shown + " -> " + shown.second_shown;
  StandardErrorProgress progress(names, !command.quiet && platform.err_is_terminal, platform.err);
  const auto run = [&] {
    return run_linked_export(shown.first, shown.second, LinkedExportOptions{command.encoding}, platform.files,
                             platform.clock, progress);
  };
  LinkedExportResult result = run();
  while (result.end == JobEnd::kFolderBusy && command.wait) {
    progress.waiting();
    if (!wait_for_folder(platform.files, shown.second)) break;
    result = run();
  }
  progress.clear();
  if (int signal_number = pending_interrupt(); signal_number != 0 && !result.done()) {
    if (!command.quiet) {
      write_to(platform.err,
               error_line("stopped by signal " + std::to_string(signal_number) + "; the conversion was abandoned"));
    }
    return interrupt_exit_status(signal_number);
  }
  switch (result.end) {
    case JobEnd::kRefused:
      write_to(platform.err, error_line(shown.first_shown + ": " + result.refusal));
      return 1;
    case JobEnd::kFolderBusy:
      write_to(platform.err, error_line(folder_in_use_text(shown.second_shown)));
      return 1;
    case JobEnd::kDone:
      if (!result.warning.empty()) {
        write_to(platform.err, error_line("warning: " + shown.first_shown + ": " + result.warning));
      }
      if (!command.quiet) {
        const LinkedExportCounts& c = result.counts;
        write_to(platform.err, names + ": " + with_thousands(c.records) + " records, " +
                                   with_thousands(c.individuals) + " individuals, " + with_thousands(c.families) +
                                   " families, " + with_thousands(c.child_links) + " children\n");
      }
      if (int signal_number = pending_interrupt(); signal_number != 0) return interrupt_exit_status(signal_number);
      return 0;
    case JobEnd::kCancelled:
      write_to(platform.err, error_line("the conversion did not complete"));
      return 1;
    case JobEnd::kFailed:
      break;
  }
  // One line as the other conversions give it; the export has already
  // removed its output, after a full disk too.
  JobFailure failure = result.failure;
  const Recovery recovery = names_a_missing_file(failure.code) && (failure.action == "open" || failure.action == "create")
                                ? Recovery::kNoSuchFile
                            // A file-size limit and a closed pipe are told as a full disk is.
                            : recovery_for(failure.code, stage::kExportWriteGedcom) == Recovery::kDiskFull
                                ? Recovery::kDiskFull
                                : Recovery::kUnrecoverable;
  if (failure.reason.empty() && !failure.file.empty()) failure.reason = error_code_name(failure.code);
  write_to(platform.err, error_line(failure_text(failure, recovery, shown)));
  return 1;
}

}  // namespace lum
