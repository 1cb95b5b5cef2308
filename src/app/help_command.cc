#include <cstdio>
#include <string>

#include "app/commands.h"
#include "app/conversions.h"
#include "common/build_settings.h"

// --help and --version.

namespace lum {

namespace {

// Standard output that cannot take the text (a full device, a closed pipe)
// is a failure to say so.
int print(const std::string& text) {
  if (write_to(stdout, text)) return 0;
  return standard_output_failed(stderr);
}

// A command's line of the usage: its synopsis, and what it does from the
// column where every such text begins (on a line of its own after a long
// synopsis).
std::string usage_line(std::string_view synopsis, std::string_view summary) {
  constexpr std::size_t kSummaryColumn = 43;
  std::string line(synopsis);
  if (line.size() + 2 > kSummaryColumn) {
    line += '\n';
    line.append(kSummaryColumn, ' ');
  } else {
    line.append(kSummaryColumn - line.size(), ' ');
  }
  return line.append(summary) += '\n';
}

}  // namespace

int run_help_command() { return print(usage_text()); }

int run_version_command() { return print(version_text()); }

std::string usage_text() {
  std::string text = usage_line("Usage: lumconvert", "the menu, in this terminal");
  for (const ConversionDescriptor* conversion : conversions()) {
    std::string synopsis = "       lumconvert " + std::string(conversion->command);
    if (!conversion->option.empty()) synopsis.append(" ").append(conversion->option);
    synopsis.append(" ").append(conversion->input.placeholder).append(" ").append(conversion->output.placeholder);
    text += usage_line(synopsis, conversion->summary);
  }
  text += usage_line("       lumconvert show DATA", "a LUM data file as CSV on standard output");
  return text +
         "\n"
         "Names are paths as the shell gives them. A name without an extension gets\n"
         "\".ged\" (import's GEDCOM file), \".DAT\" (data file) or \".GED\" (export's\n"
         "GEDCOM file); a name with an extension is used as it is. \"-\" as the\n"
         "import's GEDCOM file reads standard input; as the export's, writes\n"
         "standard output.\n"
         "\n"
         "Options:\n"
         "  -q, --quiet    print errors only\n"
         "      --wait     when another conversion holds the folder, wait for it\n"
         "      --linked   export: people and families joined, children linked\n"
         "      --report FILE\n"
         "                 import: what the data file does not hold, one CSV row\n"
         "                 per item (\"-\": standard output)\n"
         "      --encoding cp437|cp1252|ansel|utf-8\n"
         "                 export and show: the character set of a data file whose\n"
         "                 text is not UTF-8 (cp437, the PC character set, if not given;\n"
         "                 utf-8: valid sequences kept, other bytes as cp1252)\n"
         "  -h, --help     print this text\n"
         "      --version  print the version and the licence\n"
         "\n"
         "An error is one line: the file, what was being done and the system's\n"
         "reason, then the screens' words and error number where they show some.\n"
         "\n"
         "Exit status: 0 done, 1 the conversion failed, 2 a usage error,\n"
         "128 + the signal's number after SIGINT, SIGTERM or SIGHUP; 141 when\n"
         "standard output was closed (a pipe whose reader ended).\n"
         "\n"
         "Report problems to " +
         std::string(settings::kReportAddress) +
         ", with the command, its output and\n"
         "the file it was given where you may share it.\n";
}

std::string version_text() {
  return "lumconvert " LUM_VERSION "\n" + std::string(settings::kCopyrightLine) +
         "\nLicence: " + std::string(settings::kLicenceName) +
         "; its text is installed as " LUM_LICENCE_FILE
         ".\n"
         "This is free software: you may change it and pass it on.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace lum
