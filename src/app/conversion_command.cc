#include "app/conversion_command.h"

#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "app/commands.h"
#include "app/program.h"
#include "common/locations.h"
#include "export/export_gedcom.h"
#include "platform/interruption.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "shell/conversion_report.h"
#include "shell/error_handler.h"
#include "shell/file_name_field.h"
#include "shell/session.h"

namespace lum {
namespace {

// Standard error as the conversion's screen: one progress line, redrawn in
// place while standard error is a terminal, the errors one line each, and the
// summary at the end.
class StandardErrorReport : public ConversionReport {
 public:
  StandardErrorReport(bool importing, std::string from, std::string to, bool quiet, std::FILE* err,
                      bool err_is_terminal)
      : importing_(importing),
        from_(std::move(from)),
        to_(std::move(to)),
        quiet_(quiet),
        err_(err),
        live_(!quiet && err_is_terminal) {}

  void names_found(std::int64_t count) override { names_ = count; }
  void families_found(std::int64_t count) override { families_ = count; }
  void records_written(std::int64_t count) override { records_ = count; }
  void records_converted(std::int64_t done, std::int64_t total) override {
    records_ = done;
    total_ = total;
  }
  void message(std::string_view text) override { error(text); }
  void warning(std::string_view text) override {
    if (quiet_) return;
    clear_line();
    write_to(err_, error_line("warning: " + std::string(text)));
  }
  void completed() override { completed_ = true; }

  bool has_completed() const { return completed_; }

  void error(std::string_view text) {
    clear_line();
    put(error_line(text));
    told_error_ = true;
  }
  // Standard error refused a line (a closed pipe, a full device): the
  // conversion is to end at its next poll.
  bool write_failed() const { return write_failed_; }
  bool told_error() const { return told_error_; }

  // Called at every poll of the conversion: the line is redrawn at most ten
  // times a second, the clock asked only every few hundred polls.
  void tick() {
    if (!live_ || (++polls_ & 0xFF) != 0) return;
    auto now = std::chrono::steady_clock::now();
    if (drawn_ != 0 && now - last_draw_ < std::chrono::milliseconds(100)) return;
    last_draw_ = now;
    draw(progress_text());
  }

  void summary() {
    if (quiet_) {
      return;
    }
    clear_line();
    put(progress_text() + "\n");
  }

  void interrupted(int signal_number) {
    clear_line();
    if (!quiet_) {
      put(error_line("stopped by signal " + std::to_string(signal_number) +
                     (completed_ ? "" : "; the conversion was abandoned")));
    }
  }

 private:
  std::string progress_text() const {
    std::string text = from_ + " -> " + to_ + ": ";
    if (importing_) {
      text += with_thousands(names_) + " names, " + with_thousands(families_) + " families, " +
              with_thousands(records_) + " records";
    } else if (completed_) {
      text += with_thousands(records_) + " records";
    } else {
      text += with_thousands(records_) + " of " + with_thousands(total_) + " records";
    }
    return text;
  }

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
  bool write_failed_ = false;
  std::string from_;
  std::string to_;
  bool quiet_;
  std::FILE* err_;
  bool live_;
  bool completed_ = false;
  bool told_error_ = false;
  std::int64_t names_ = 0;
  std::int64_t families_ = 0;
  std::int64_t records_ = 0;
  std::int64_t total_ = 0;
  unsigned polls_ = 0;
  std::size_t drawn_ = 0;
  std::chrono::steady_clock::time_point last_draw_{};
};

// Nobody types: no key is ever waiting, and a key wait (a message, the
// completion) goes on at once, as if Enter were pressed.
class NoKeyboard : public Keyboard {
 public:
  explicit NoKeyboard(StandardErrorReport& report) : report_(report) {}
  std::uint8_t wait_key() override { return key::kEnter; }
  std::optional<std::uint8_t> poll_key() override {
    report_.tick();
    // Nothing can be told any more: the run ends, cleaned up as after a
    // full disk, with the closed pipe's words for whoever reads them.
    if (report_.write_failed() && !stopped_) {
      stopped_ = true;
      throw ProgramError{error_code::kPipeClosed, loc::kReportWrite};
    }
    return std::nullopt;
  }

 private:
  StandardErrorReport& report_;
  bool stopped_ = false;
};

// Hands an error to the error handler as the menu does, except that where the
// menu would ask for the name again, the run ends.
void handle_conversion_error(Session& session, Operation& operation, StandardErrorReport& report,
                             const ProgramError& error, const std::string& first, const std::string& second) {
  RecoveryPlan plan = plan_recovery(error.code, session.error_stage);
  if (plan.recovery == Recovery::kNoSuchFile) {
    bool first_name = plan.resume == ResumePoint::kImportGedcomFilePrompt ||
                      plan.resume == ResumePoint::kExportDataFilePrompt;
    report.error((first_name ? first : second) + ": " + std::string(kNoSuchFileText));
    return;
  }
  // The failures of the program's own that name both files.
  if (error.code == error_code::kOutputIsInput) {
    report.error(second + ": is the input " + first + " itself; nothing was changed");
  } else if (error.code == error_code::kInputChanged) {
    report.error(first + ": changed while it was converted; " + second + " was not written");
  }
  try {
    handle_error(session, &operation, error);
  } catch (const ReturnToMenu&) {
  } catch (const Interrupted&) {
  } catch (const ProgramError& during) {
    report.error(unrecoverable_text(during));
  } catch (const std::bad_alloc&) {
    report.error(unrecoverable_text(ProgramError{error_code::kOutOfMemory, loc::kOutOfMemory}));
  }
}

// Runs the operation once from its start; true when it ended in an error.
bool drive(Session& session, Operation& operation, StandardErrorReport& report, const std::string& first,
           const std::string& second) {
  try {
    try {
      operation.run(ResumePoint::kStart);
    } catch (const std::bad_alloc&) {
      throw ProgramError{error_code::kOutOfMemory, loc::kOutOfMemory};
    }
  } catch (const ReturnToMenu&) {
    return false;
  } catch (const Interrupted&) {
    // A signal found a key wait before a poll: the caller reports it.
    return false;
  } catch (const ProgramError& error) {
    handle_conversion_error(session, operation, report, error, first, second);
    return true;
  }
  return false;
}

}  // namespace

int run_conversion_command(const CommandLine& command, const CommandPlatform& platform, ConversionKind kind,
                           const ConversionNames& names) {
  const bool importing = kind == ConversionKind::kImport;
  const std::string first = shown_safely(names.first);
  const std::string second = shown_safely(names.second);
  // An output's name must name a file: "out/" would give the hidden
  // "out/.DAT", and a folder cannot be replaced.
  const std::string& output = command.names[1];
  if (output.back() == '/' || platform.files.kind(names.second) == PathKind::kDirectory) {
    write_to(platform.err, error_line(shown_safely(output.back() == '/' ? output : names.second) +
                                      ": is a folder; the output needs a file name"));
    return 1;
  }

  StandardErrorReport report(importing, first, second, command.quiet, platform.err, platform.err_is_terminal);
  Screen screen;
  NoKeyboard keyboard(report);
  Session session(screen, keyboard, platform.files, platform.clock);
  session.files.use_system_paths();
  session.given_file_names = std::deque<std::string>{command.names[0], command.names[1]};
  session.report = &report;

  // The menu's operations; the export, named by a script, refuses a file
  // that is not a data file and reads a legacy one as it is told.
  ExportOptions export_options;
  export_options.refuse_other_files = true;
  if (command.encoding) export_options.legacy_text = *command.encoding;
  std::unique_ptr<Operation> operation =
      importing ? program_operations().import_gedcom(session) : make_export_gedcom(session, export_options);
  const bool failed = drive(session, *operation, report, first, second);
  session.reset();

  const bool done = !failed && report.has_completed();
  if (done) report.summary();
  if (int signal_number = pending_interrupt(); signal_number != 0) {
    report.interrupted(signal_number);
    return interrupt_exit_status(signal_number);
  }
  if (done) return 0;
  // Ended without its completion and without a message of the error handler
  // (a refusal that returns to the menu): still one line to say so.
  if (!report.told_error()) report.error("the conversion did not complete");
  return 1;
}

}  // namespace lum
