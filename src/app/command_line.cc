#include "app/command_line.h"

#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "app/commands.h"
#include "app/conversion_command.h"
#include "app/conversions.h"
#include "platform/clock.h"
#include "platform/interruption.h"
#include "platform/posix_file_system.h"
#include "platform/utf8.h"

// Parsing the arguments and handing them to their command.

namespace lum {
namespace {

using Action = CommandLine::Action;

CommandLine usage_error(std::string problem) {
  CommandLine command;
  command.action = Action::kUsageError;
  command.problem = std::move(problem);
  return command;
}

}  // namespace

std::string error_line(std::string_view text) { return std::string(kProgram) + ": " + std::string(text) + "\n"; }

std::string folder_in_use_text(std::string_view output_shown) {
  const std::size_t slash = output_shown.find_last_of('/');
  const std::string folder = slash == std::string_view::npos
                                 ? std::string("the current folder")
                                 : "the folder " + std::string(output_shown.substr(0, slash + 1));
  return "another conversion is writing into " + folder +
         "; nothing was changed: run again once it has ended, or add --wait to wait for it";
}

bool write_to(std::FILE* stream, std::string_view text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  // The flush stands first so that it runs even after a short fwrite; with the operands swapped,
  // && would skip it.
  return std::fflush(stream) == 0 && written;
}

int standard_output_failed(std::FILE* err) {
  const int error_number = errno;
  if (error_number == EPIPE) return kClosedPipeStatus;
  write_to(err, error_line(std::string("standard output: cannot write: ") + std::strerror(error_number)));
  return 1;
}

std::string shown_safely(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t length = valid_utf8_sequence(text, i);
    if (length > 1) {  // a whole, valid character
      const std::string_view character = text.substr(i, length);
      const char32_t code = utf8_code_point(character);
      // C1 controls steer a terminal as C0 ones do, and the bidirectional
      // embeddings, overrides and isolates reorder what follows them.
      if ((code >= 0x80 && code <= 0x9f) || (code >= 0x202a && code <= 0x202e) || (code >= 0x2066 && code <= 0x2069)) {
        shown += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) shown += kHex[(code >> shift) & 0xf];
      } else {
        shown.append(character);
      }
      i += length;
      continue;
    }
    switch (byte) {
      case '\\': shown += "\\\\"; break;
      case 0x1b: shown += "\\e"; break;
      case '\n': shown += "\\n"; break;
      case '\r': shown += "\\r"; break;
      case '\t': shown += "\\t"; break;
      default:
        if (byte < 0x20 || byte >= 0x7f) {
          shown += "\\x";
          shown += kHex[byte >> 4];
          shown += kHex[byte & 0xf];
        } else {
          shown += static_cast<char>(byte);
        }
    }
    ++i;
  }
  return shown;
}

bool draw_line_in_place(std::FILE* stream, std::string_view text, std::size_t& drawn) {
  std::string line(1, '\r');
  line += text;
  // With 20 drawn and a text of 15, five spaces cover the old tail. The padding is not counted in
  // `drawn`, which becomes 15.
  if (text.size() < drawn) line.append(drawn - text.size(), ' ');
  drawn = text.size();
  return write_to(stream, line);
}

bool clear_line_in_place(std::FILE* stream, std::size_t& drawn) {
  if (drawn == 0) return true;
  // Built by appending: GCC 12 at -O3 misjudges "\r" + std::string as an
  // overlapping copy (-Wrestrict).
  std::string blank(1, '\r');
  // Return, spaces, return: the first moves to the line's start, the spaces overwrite it, and the
  // last leaves the cursor there for the next text.
  blank.append(drawn, ' ');
  blank += '\r';
  drawn = 0;
  return write_to(stream, blank);
}

namespace {

// The long options, which getopt_long also takes abbreviated while the
// abbreviation is unambiguous (--hel, --enc=cp437).
enum OptionCode : int {
  kQuietOption = 'q',
  kHelpOption = 'h',
  kVersionOption = 256,
  kWaitOption,
  kLinkedOption,
  kEncodingOption,
  kReportOption,
};
constexpr char kShortOptions[] = "-:qh";  // "-": names in order; ":": a missing value is told apart
const struct option kLongOptions[] = {
    {"quiet", no_argument, nullptr, kQuietOption},         {"help", no_argument, nullptr, kHelpOption},
    {"version", no_argument, nullptr, kVersionOption},     {"wait", no_argument, nullptr, kWaitOption},
    {"linked", no_argument, nullptr, kLinkedOption},       {"encoding", required_argument, nullptr, kEncodingOption},
    {"report", required_argument, nullptr, kReportOption}, {nullptr, 0, nullptr, 0},
};

constexpr std::string_view kEncodingNames = "(cp437, cp1252, ansel or utf-8)";

// True when the argument at `at` is a long option with "=" and a value.
bool given_with_value(const std::vector<std::string>& arguments, int at) {
  if (at < 0 || static_cast<std::size_t>(at) >= arguments.size()) return false;
  const std::string& given = arguments[static_cast<std::size_t>(at)];
  return given.starts_with("--") && given.find('=') != std::string::npos;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  CommandLine command;
  if (arguments.empty()) return command;
  // getopt_long wants writable C strings; the copies live until the parse ends.
  std::vector<std::string> copies;
  copies.reserve(arguments.size() + 1);
  copies.emplace_back(kProgram);
  copies.insert(copies.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& copy : copies) argv.push_back(copy.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(copies.size());

  std::optional<std::string> verb;
  auto take_name = [&](const char* name) {
    if (!verb) {
      verb = name;
    } else {
      command.names.emplace_back(name);
    }
  };
  optind = 0;  // a fresh parse: getopt keeps its place between calls
  opterr = 0;  // the problems are said below, in the program's words
  for (;;) {
    const int previous = optind == 0 ? 1 : optind;  // 0 asked getopt to start afresh
    const int code = getopt_long(argc, argv.data(), kShortOptions, kLongOptions, nullptr);
    if (code == -1) break;
    switch (code) {
      case 1: take_name(optarg); break;
      case kQuietOption: command.quiet = true; break;
      case kHelpOption: command.action = Action::kHelp; return command;
      case kVersionOption: command.action = Action::kVersion; return command;
      case kWaitOption: command.wait = true; break;
      case kLinkedOption: command.linked = true; break;
      case kEncodingOption:
        command.encoding = encoding_of_option(optarg);
        if (!command.encoding) {
          return usage_error("unknown encoding '" + shown_safely(optarg) + "' " + std::string(kEncodingNames));
        }
        break;
      case kReportOption:
        command.report = optarg;
        if (command.report->empty()) return usage_error("an empty file name");
        break;
      case ':':
        // MinGW's getopt_long says ':' for a value given to an option that
        // takes none too ("--help=yes"); glibc's says '?', as for the rest.
        if (!given_with_value(copies, previous)) {
          if (optopt == kReportOption) return usage_error("'--report' wants a file name ('-' for standard output)");
          return usage_error("'--encoding' wants a character set " + std::string(kEncodingNames));
        }
        [[fallthrough]];
      default: {
        // A short option names its letter; a long one, as it was given.
        const std::string given = previous < argc ? copies[static_cast<std::size_t>(previous)] : "";
        if (!given.starts_with("--")) {
          return usage_error("unknown option '-" + shown_safely(std::string(1, static_cast<char>(optopt))) + "'");
        }
        // A known option with a value it does not take: "--help=yes".
        const std::string name = given.substr(0, given.find('='));
        for (const struct option& known : kLongOptions) {
          const bool with_value = name.size() < given.size();
          if (known.name != nullptr && with_value && std::string_view(known.name).starts_with(name.substr(2))) {
            return usage_error("'--" + std::string(known.name) + "' takes no value");
          }
        }
        return usage_error("unknown option '" + shown_safely(name) + "'");
      }
    }
  }
  // After "--" every argument is a name.
  for (int i = optind; i < argc; ++i) take_name(argv[static_cast<std::size_t>(i)]);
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
    return usage_error("unknown command '" + shown_safely(*verb) + "'");
  }
  if (command.encoding && command.action == Action::kImport) {
    return usage_error("'--encoding' is for export and show: the import reads a GEDCOM file's own CHAR line");
  }
  if (command.names.size() != wanted) {
    return usage_error("'" + *verb + "' takes " + (wanted == 1 ? "one file name" : "two file names") + ", " +
                       std::to_string(command.names.size()) + " given");
  }
  // Only a GEDCOM file can be a stream, as the conversion's descriptor says:
  // a data file is read and written record by record, out of order. (An
  // option of another command is told after the names.)
  CommandLine as_asked = command;
  as_asked.linked = command.linked && command.action == Action::kExport;
  const ConversionDescriptor* conversion = conversion_for(as_asked);
  for (std::size_t i = 0; i < command.names.size(); ++i) {
    const std::string& name = command.names[i];
    if (name.empty()) return usage_error("an empty file name");
    const bool may_be_stream =
        conversion != nullptr && (i == 0 ? conversion->input.may_be_stream : conversion->output.may_be_stream);
    if (name == "-" && !may_be_stream) return usage_error("'-' stands only for a GEDCOM file");
  }
  if (command.linked && command.action != Action::kExport) return usage_error("'--linked' is an option of export");
  if (command.report && command.action != Action::kImport) return usage_error("'--report' is an option of import");
  return command;
}

int run_usage_error_command(const CommandLine& command) {
  write_to(stderr, error_line(command.problem) + std::string(kProgram) + ": try 'lumconvert --help'\n");
  return 2;
}

int run_show(const CommandLine& command, const CommandPlatform& platform) {
  return run_show_command(command, platform);
}

int run_conversion(const CommandLine& command, const CommandPlatform& platform) {
  return run_conversion_command(command, platform);
}

int run_command(const CommandLine& command) {
  switch (command.action) {
    case Action::kHelp: return run_help_command();
    case Action::kVersion: return run_version_command();
    case Action::kUsageError: return run_usage_error_command(command);
    case Action::kImport:
    case Action::kExport:
    case Action::kShow: {
      if (command.action != Action::kShow) defer_interrupts();
      PosixFileSystem files;
      SystemClock clock;
      CommandPlatform platform{files, clock, stderr, isatty(STDERR_FILENO) == 1, stdout, stdin};
      return command.action == Action::kShow ? run_show(command, platform) : run_conversion(command, platform);
    }
    case Action::kMenu: break;
  }
  return 2;
}

std::string with_thousands(std::int64_t number) {
  std::string digits = std::to_string(number < 0 ? -number : number);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where a multiple of three digits remains: 1234567 gets one before index 1
    // (six left) and index 4 (three left). The sign is added last, so it never counts as a digit.
    if (i > 0 && (digits.size() - i) % 3 == 0) text.push_back(',');
    text.push_back(digits[i]);
  }
  return number < 0 ? "-" + text : text;
}

}  // namespace lum
