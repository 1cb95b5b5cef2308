#include <cstdio>
#include <string>

#include "app/commands.h"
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

}  // namespace

int run_help_command() { return print(usage_text()); }

int run_version_command() { return print(version_text()); }

std::string usage_text() {
  return "Usage: lumconvert                          the menu, in this terminal\n"
         "       lumconvert import GEDCOM DATA       GEDCOM file to LUM data file\n"
         "       lumconvert export DATA GEDCOM       LUM data file to GEDCOM file\n"
         "       lumconvert export --linked DATA GEDCOM\n"
         "                                           one individual per person, with families\n"
         "       lumconvert show DATA                a LUM data file as CSV on standard output\n"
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
         std::string(settings::kReportAddress) + ", with the command, its output and\n"
         "the file it was given where you may share it.\n";
}

std::string version_text() {
  return "lumconvert " LUM_VERSION "\n" + std::string(settings::kCopyrightLine) + "\nLicence: " +
         std::string(settings::kLicenceName) +
         " (the file LICENSE). This is free software: you may change it and\n"
         "pass it on. There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace lum
