#include <chrono>
#include <cstdio>
#include <string>

#include "app/commands.h"
#include "app/conversion_command.h"
#include "export/linked_export.h"
#include "platform/interruption.h"
#include "common/file_names.h"

// export --linked: a data file to a GEDCOM file of people and families.

namespace lum {
namespace {

// The progress line on standard error, redrawn in place at most ten times a
// second while it is a terminal; a signal stops the export at its next poll.
class StandardErrorProgress : public LinkedExportProgress {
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

  void clear() { clear_line_in_place(err_, drawn_); }

 private:
  std::string names_;
  bool live_;
  std::FILE* err_;
  unsigned calls_ = 0;
  std::size_t drawn_ = 0;
  std::chrono::steady_clock::time_point last_draw_{};
};

}  // namespace

int run_linked_export_command(const CommandLine& command, const CommandPlatform& platform) {
  const std::string data_file = with_extension(command.names[0], ".DAT");
  const std::string gedcom_file = with_extension(command.names[1], ".GED");
  const std::string names = data_file + " -> " + gedcom_file;
  StandardErrorProgress progress(names, !command.quiet && platform.err_is_terminal, platform.err);
  const LinkedExportResult result = run_linked_export(data_file, gedcom_file, LinkedExportOptions{command.encoding},
                                                      platform.files, platform.clock, progress);
  progress.clear();
  if (int signal_number = pending_interrupt(); signal_number != 0 && !result.done()) {
    if (!command.quiet) {
      write_to(platform.err,
               error_line("stopped by signal " + std::to_string(signal_number) + "; the conversion was abandoned"));
    }
    return interrupt_exit_status(signal_number);
  }
  switch (result.end) {
    case LinkedExportEnd::kRefused:
      write_to(platform.err, error_line(data_file + ": " + result.message));
      return 1;
    case LinkedExportEnd::kDone:
      if (!result.message.empty()) write_to(platform.err, error_line("warning: " + data_file + ": " + result.message));
      if (!command.quiet) {
        const LinkedExportCounts& c = result.counts;
        write_to(platform.err, names + ": " + with_thousands(c.records) + " records, " +
                                   with_thousands(c.individuals) + " individuals, " + with_thousands(c.families) +
                                   " families, " + with_thousands(c.child_links) + " children\n");
      }
      if (int signal_number = pending_interrupt(); signal_number != 0) return interrupt_exit_status(signal_number);
      return 0;
    case LinkedExportEnd::kCancelled:
      write_to(platform.err, error_line("the conversion did not complete"));
      return 1;
    case LinkedExportEnd::kFailed:
      break;
  }
  // One line as the other conversions give it; the export has already
  // removed its output, after a full disk too.
  const ErrorCode code = result.error.code;
  const Recovery recovery = names_a_missing_file(code) && (result.action == "open" || result.action == "create")
                                ? Recovery::kNoSuchFile
                            : code == error_code::kDiskFull ? Recovery::kDiskFull
                                                            : Recovery::kUnrecoverable;
  const JobFailure failure{code, result.error.location, 0, result.file, result.action,
                           result.reason.empty() && !result.file.empty() ? error_code_name(code) : result.reason};
  write_to(platform.err, error_line(failure_text(failure, recovery, ConversionNames{data_file, gedcom_file,
                                                                                    data_file, gedcom_file})));
  return 1;
}

}  // namespace lum
