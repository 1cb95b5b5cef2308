#include "app/command_line.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/data_file_csv.h"
#include "shell/file_name_field.h"

namespace lum {
namespace {

using Action = CommandLine::Action;

struct ParseCase {
  std::vector<std::string> arguments;
  Action action;
  bool quiet;
  std::vector<std::string> names;
  std::string problem;
};

TEST(ParseCommandLine, Table) {
  const std::vector<ParseCase> cases = {
      {{}, Action::kMenu, false, {}, ""},
      {{"import", "family", "out"}, Action::kImport, false, {"family", "out"}, ""},
      {{"export", "out.DAT", "back.ged"}, Action::kExport, false, {"out.DAT", "back.ged"}, ""},
      {{"show", "out"}, Action::kShow, false, {"out"}, ""},
      {{"-q", "import", "a", "b"}, Action::kImport, true, {"a", "b"}, ""},
      {{"import", "a", "--quiet", "b"}, Action::kImport, true, {"a", "b"}, ""},
      // After "--" everything is a name, and "-" alone always is one.
      {{"import", "--", "-a", "--help"}, Action::kImport, false, {"-a", "--help"}, ""},
      {{"show", "-"}, Action::kShow, false, {"-"}, ""},
      {{"--help"}, Action::kHelp, false, {}, ""},
      {{"import", "a", "-h"}, Action::kHelp, false, {"a"}, ""},
      {{"--version", "frob"}, Action::kVersion, false, {}, ""},
      {{"-x", "--help"}, Action::kUsageError, false, {}, "unknown option '-x'"},
      {{"import", "a", "b", "--force"}, Action::kUsageError, false, {"a", "b"}, "unknown option '--force'"},
      {{"-q"}, Action::kUsageError, true, {}, "no command given"},
      {{"frob", "a", "b"}, Action::kUsageError, false, {}, "unknown command 'frob'"},
      {{"Import", "a", "b"}, Action::kUsageError, false, {}, "unknown command 'Import'"},
      {{"import", "a"}, Action::kUsageError, false, {}, "'import' takes two file names, 1 given"},
      {{"export", "a", "b", "c"}, Action::kUsageError, false, {}, "'export' takes two file names, 3 given"},
      {{"show"}, Action::kUsageError, false, {}, "'show' takes one file name, 0 given"},
      {{"import", "", "b"}, Action::kUsageError, false, {}, "an empty file name"},
  };
  for (const ParseCase& c : cases) {
    std::string shown;
    for (const std::string& a : c.arguments) shown += "[" + a + "]";
    CommandLine got = parse_command_line(c.arguments);
    EXPECT_EQ(got.action, c.action) << shown;
    EXPECT_EQ(got.problem, c.problem) << shown;
    if (c.action == Action::kUsageError) continue;
    EXPECT_EQ(got.quiet, c.quiet) << shown;
    EXPECT_EQ(got.names, c.names) << shown;
  }
}

TEST(CommandLineTexts, ExtensionsThousandsAndCsvValues) {
  struct Extension {
    const char* path;
    bool has;
  };
  for (Extension e : {Extension{"family", false}, {"family.ged", true}, {"tree.v2", true},
                      {"a.b/family", false}, {".profile", false}, {"dir/.hidden", false},
                      {"trailing.", true}, {"../up/smith_family_2024", false}}) {
    EXPECT_EQ(has_extension(e.path), e.has) << e.path;
  }
  EXPECT_EQ(with_thousands(0), "0");
  EXPECT_EQ(with_thousands(999), "999");
  EXPECT_EQ(with_thousands(1000), "1,000");
  EXPECT_EQ(with_thousands(1234567), "1,234,567");
  EXPECT_EQ(with_thousands(-45678), "-45,678");

  struct Value {
    const char* raw;
    const char* csv;
  };
  for (Value v : {Value{"Hartley     ", "Hartley"}, {"   ", ""}, {"  lead", "  lead"},
                  {"Leeds, England ", "\"Leeds, England\""}, {"say \"hi\"", "\"say \"\"hi\"\"\""},
                  {"a\rb", "\"a\rb\""}, {"a\nb  ", "\"a\nb\""}, {"tab\there", "tab\there"}}) {
    std::string row;
    append_csv_value(row, v.raw);
    EXPECT_EQ(row, v.csv) << v.raw;
  }
  EXPECT_EQ(csv_header_row(),
            "Reserved1,Reserved2,Name,Sex,PersonNumber,EventType,EventDate,EventPlace,Relatives,FatherNumber,"
            "MotherNumber,Reserved3,Note\r\n");
}

TEST(CommandLineTexts, VersionAndUsage) {
  EXPECT_EQ(version_text(), "lumconvert 1.0\nLumenvale Genealogy Works\n");
  EXPECT_NE(usage_text().find("lumconvert import GEDCOM DATA"), std::string::npos);
  EXPECT_NE(usage_text().find("lumconvert export DATA GEDCOM"), std::string::npos);
  EXPECT_NE(usage_text().find("lumconvert show DATA"), std::string::npos);
}

}  // namespace
}  // namespace lum
