#include "app/command_line.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "app/data_file_csv.h"
#include "app/program.h"
#include "common/locations.h"
#include "datafile/family_data_file.h"
#include "platform/clock.h"
#include "platform/interruption.h"
#include "platform/keyboard.h"
#include "platform/posix_file_system.h"
#include "platform/screen.h"
#include "shell/build_settings.h"
#include "shell/conversion_report.h"
#include "shell/error_handler.h"
#include "shell/file_name_field.h"
#include "shell/session.h"

namespace lum {
namespace {

using Action = CommandLine::Action;

constexpr std::string_view kProgram = "lumconvert";

CommandLine usage_error(std::string problem) {
  CommandLine command;
  command.action = Action::kUsageError;
  command.problem = std::move(problem);
  return command;
}

void write_to(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

void write_error(std::string_view text) { write_to(stderr, text); }

std::string error_line(std::string_view text) {
  return std::string(kProgram) + ": " + std::string(text) + "\n";
}

std::string unrecoverable_text(const ProgramError& error) {
  return unrecoverable_error_text(error.code, error.location);
}

// --- One conversion ----------------------------------------------------------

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
  void completed() override { completed_ = true; }

  bool has_completed() const { return completed_; }

  void error(std::string_view text) {
    clear_line();
    write_to(err_, error_line(text));
    told_error_ = true;
  }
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
    write_to(err_, progress_text() + "\n");
  }

  void interrupted(int signal_number) {
    clear_line();
    if (!quiet_) {
      write_to(err_, error_line("stopped by signal " + std::to_string(signal_number) +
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
    std::string line(1, '\r');
    line += text;
    if (text.size() < drawn_) line.append(drawn_ - text.size(), ' ');
    write_to(err_, line);
    drawn_ = text.size();
  }

  void clear_line() {
    if (drawn_ == 0) return;
    // Built by appending: GCC 12 at -O3 misjudges "\r" + std::string as an
    // overlapping copy (-Wrestrict).
    std::string blank(1, '\r');
    blank.append(drawn_, ' ');
    blank += '\r';
    write_to(err_, blank);
    drawn_ = 0;
  }

  bool importing_;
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
    return std::nullopt;
  }

 private:
  StandardErrorReport& report_;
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

int run_conversion(const CommandLine& command, const CommandPlatform& platform) {
  const bool importing = command.action == Action::kImport;
  const std::string first = with_extension(command.names[0], importing ? ".ged" : ".DAT");
  const std::string second = with_extension(command.names[1], importing ? ".DAT" : ".GED");

  StandardErrorReport report(importing, first, second, command.quiet, platform.err, platform.err_is_terminal);
  Screen screen;
  NoKeyboard keyboard(report);
  Session session(screen, keyboard, platform.files, platform.clock);
  session.files.use_system_paths();
  session.given_file_names = std::deque<std::string>{command.names[0], command.names[1]};
  session.report = &report;

  MenuOperations operations = program_operations();
  std::unique_ptr<Operation> operation =
      importing ? operations.import_gedcom(session) : operations.export_gedcom(session);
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

namespace {

// --- show ----------------------------------------------------------------------

constexpr int kShownDataFile = 1;

int run_show(const CommandLine& command) {
  const std::string name = with_extension(command.names[0], ".DAT");
  PosixFileSystem file_system;
  FileTable files(file_system);
  files.use_system_paths();
  FamilyDataFile data(files, kShownDataFile);
  std::string text = csv_header_row();
  try {
    data.open(name, false, loc::kShowOpenDataFile);
    const std::uint64_t held = files.record_count(kShownDataFile, loc::kShowFileLength);
    const std::int64_t counted = data.read_header(loc::kShowReadHeader);
    std::error_code size_error;
    const std::uintmax_t size = std::filesystem::file_size(name, size_error);
    const std::uintmax_t expected_size = counted < 0 ? 0 : (static_cast<std::uintmax_t>(counted) + 1) * kRecordLength;
    if (!size_error && size != expected_size) {
      write_error(error_line("warning: " + name + ": the header counts " + with_thousands(counted) +
                             " event records, which take " + with_thousands(static_cast<std::int64_t>(expected_size)) +
                             " bytes; the file has " + with_thousands(static_cast<std::int64_t>(size))));
    }
    for (std::uint64_t n = 2; n <= held; ++n) {
      data.read_event_record(static_cast<std::int64_t>(n), loc::kShowReadEventRecord);
      // A last partial record: what is not there shows as blanks.
      const std::uintmax_t start = (n - 1) * kRecordLength;
      if (!size_error && size < start + kRecordLength && size > start) {
        std::memset(data.current().data() + (size - start), ' ', kRecordLength - (size - start));
      }
      append_csv_row(text, data.current());
      if (text.size() >= 1 << 16) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        text.clear();
      }
    }
    files.close_all(loc::kShowClose);
  } catch (const ProgramError& error) {
    if (error.code == error_code::kFileNotFound || error.code == error_code::kPathNotFound ||
        error.code == error_code::kBadFileName) {
      write_error(error_line(name + ": " + std::string(kNoSuchFileText)));
    } else {
      write_error(error_line(unrecoverable_text(error)));
    }
    return 1;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    write_error(error_line(std::string("standard output: ") + std::strerror(errno)));
    return 1;
  }
  return 0;
}

int print_to(std::FILE* stream, const std::string& text, int status) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
  return status;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  CommandLine command;
  if (arguments.empty()) return command;
  std::optional<std::string> verb;
  bool options_end = false;
  for (const std::string& argument : arguments) {
    if (!options_end && argument == "--") {
      options_end = true;
    } else if (!options_end && (argument == "--help" || argument == "-h")) {
      command.action = Action::kHelp;
      return command;
    } else if (!options_end && argument == "--version") {
      command.action = Action::kVersion;
      return command;
    } else if (!options_end && (argument == "-q" || argument == "--quiet")) {
      command.quiet = true;
    } else if (!options_end && argument.size() > 1 && argument[0] == '-') {
      return usage_error("unknown option '" + argument + "'");
    } else if (!verb) {
      verb = argument;
    } else {
      command.names.push_back(argument);
    }
  }
  if (!verb) return usage_error("no command given");
  std::size_t wanted = 0;
  if (*verb == "import") {
    command.action = Action::kImport;
    wanted = 2;
  } else if (*verb == "export") {
    command.action = Action::kExport;
    wanted = 2;
  } else if (*verb == "show") {
    command.action = Action::kShow;
    wanted = 1;
  } else {
    return usage_error("unknown command '" + *verb + "'");
  }
  if (command.names.size() != wanted) {
    return usage_error("'" + *verb + "' takes " + (wanted == 1 ? "one file name" : "two file names") + ", " +
                       std::to_string(command.names.size()) + " given");
  }
  for (const std::string& name : command.names) {
    if (name.empty()) return usage_error("an empty file name");
  }
  return command;
}

int run_command(const CommandLine& command) {
  switch (command.action) {
    case Action::kHelp:
      return print_to(stdout, usage_text(), 0);
    case Action::kVersion:
      return print_to(stdout, version_text(), 0);
    case Action::kUsageError:
      return print_to(stderr,
                      error_line(command.problem) + std::string(kProgram) + ": try 'lumconvert --help'\n", 2);
    case Action::kImport:
    case Action::kExport: {
      defer_interrupts();
      PosixFileSystem files;
      SystemClock clock;
      return run_conversion(command, CommandPlatform{files, clock, stderr, isatty(STDERR_FILENO) == 1});
    }
    case Action::kShow:
      return run_show(command);
    case Action::kMenu:
      break;
  }
  return 2;
}

std::string usage_text() {
  return "Usage: lumconvert                          the menu, in this terminal\n"
         "       lumconvert import GEDCOM DATA       GEDCOM file to LUM data file\n"
         "       lumconvert export DATA GEDCOM       LUM data file to GEDCOM file\n"
         "       lumconvert show DATA                a LUM data file as CSV on standard output\n"
         "\n"
         "Names are paths as the shell gives them. A name without an extension gets\n"
         "\".ged\" (import's GEDCOM file), \".DAT\" (data file) or \".GED\" (export's\n"
         "GEDCOM file); a name with an extension is used as it is.\n"
         "\n"
         "Options:\n"
         "  -q, --quiet    print errors only\n"
         "  -h, --help     print this text\n"
         "      --version  print the version\n"
         "\n"
         "Exit status: 0 done, 1 the conversion failed, 2 a usage error,\n"
         "128 + the signal's number after SIGINT, SIGTERM or SIGHUP.\n";
}

std::string version_text() {
  return "lumconvert 1.0\n" + std::string(settings::kMakerLines[1]) + "\n";
}

std::string with_thousands(std::int64_t number) {
  std::string digits = std::to_string(number < 0 ? -number : number);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text.push_back(',');
    text.push_back(digits[i]);
  }
  return number < 0 ? "-" + text : text;
}

}  // namespace lum
