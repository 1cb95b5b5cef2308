#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <optional>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/text_encoding.h"

// The program's commands, for scripts: one conversion without a screen, a
// data file as CSV, the usage and the version. Without arguments the program
// is the menu.

namespace lum {

struct CommandLine {
  enum class Action { kMenu, kImport, kExport, kShow, kHelp, kVersion, kUsageError };
  Action action = Action::kMenu;
  bool quiet = false;
  // A conversion whose folder another program converts in waits for it.
  bool wait = false;
  // export --linked: one individual per person, families and children joined.
  bool linked = false;
  // --encoding: what a data file's text is read in when it is not UTF-8
  // (export and show).
  std::optional<TextEncoding> encoding;
  // import --report: where the account of what the data file does not hold
  // goes as CSV ("-": standard output).
  std::optional<std::string> report;
  // The file names as given: two for a conversion, one for show. "-" is
  // standard input as the import's GEDCOM file, standard output as the
  // export's.
  std::vector<std::string> names;
  // What is wrong, for kUsageError.
  std::string problem;
};

// The arguments after the program's name. Options may stand anywhere before
// "--"; --help and --version win over everything after them.
CommandLine parse_command_line(const std::vector<std::string>& arguments);

// Runs a command other than kMenu and gives the exit status: 0 done, 1 the
// command failed, 2 a usage error, 128 + the signal after a signal.
int run_command(const CommandLine& command);

// What a command runs on: the system's files and standard streams, or a
// test's.
struct CommandPlatform {
  FileSystem& files;
  Clock& clock;
  std::FILE* err;
  bool err_is_terminal;  // the progress line is drawn
  std::FILE* out;
  std::FILE* in;
};

// One conversion of kImport or kExport; gives the exit status. The signals
// it heeds are those that defer_interrupts() records.
int run_conversion(const CommandLine& command, const CommandPlatform& platform);

// show: the data file as CSV on the platform's standard output.
int run_show(const CommandLine& command, const CommandPlatform& platform);

// The texts of --help and --version.
std::string usage_text();
std::string version_text();

// "1,234,567".
std::string with_thousands(std::int64_t number);

}  // namespace lum
