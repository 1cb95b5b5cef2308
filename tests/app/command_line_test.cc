#include "app/command_line.h"

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/data_file_csv.h"
#include "common/build_settings.h"
#include "common/file_names.h"
#include "common/locations.h"
#include "export/export_fixtures.h"
#include "platform/interruption.h"
#include "support/command_in_memory.h"
#include "support/harness.h"
#include "support/memory_file_system.h"

namespace lum {
namespace {

using Action = CommandLine::Action;

// One argument list and its expected outcome. In rows that end in kUsageError, quiet and names are
// not compared, so their values there promise nothing.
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
      // After "--" everything is a name, and "-" alone always is one: a
      // GEDCOM file's standard stream, and nothing else.
      {{"import", "--", "-a", "--help"}, Action::kImport, false, {"-a", "--help"}, ""},
      {{"import", "-", "out"}, Action::kImport, false, {"-", "out"}, ""},
      {{"export", "out", "-"}, Action::kExport, false, {"out", "-"}, ""},
      {{"show", "-"}, Action::kUsageError, false, {"-"}, "'-' stands only for a GEDCOM file"},
      {{"import", "a", "-"}, Action::kUsageError, false, {"a", "-"}, "'-' stands only for a GEDCOM file"},
      {{"export", "-", "b"}, Action::kUsageError, false, {"-", "b"}, "'-' stands only for a GEDCOM file"},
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
      {{"export", "--linked", "a", "b"}, Action::kExport, false, {"a", "b"}, ""},
      {{"export", "a", "b", "--linked"}, Action::kExport, false, {"a", "b"}, ""},
      {{"import", "--linked", "a", "b"}, Action::kUsageError, false, {"a", "b"}, "'--linked' is an option of export"},
      // The conventions of getopt_long: short options bundled, long ones
      // abbreviated, a value after "=".
      {{"-qq", "import", "a", "b"}, Action::kImport, true, {"a", "b"}, ""},
      {{"import", "-qh", "a"}, Action::kHelp, true, {}, ""},
      {{"--hel"}, Action::kHelp, false, {}, ""},
      {{"--vers", "import"}, Action::kVersion, false, {}, ""},
      {{"--qui", "--wa", "export", "--lin", "a", "b"}, Action::kExport, true, {"a", "b"}, ""},
      {{"import", "-qz", "a", "b"}, Action::kUsageError, false, {}, "unknown option '-z'"},
      {{"--help=yes"}, Action::kUsageError, false, {}, "'--help' takes no value"},
      {{"--qu=1", "import", "a", "b"}, Action::kUsageError, false, {}, "'--quiet' takes no value"},
      {{"--frob=1"}, Action::kUsageError, false, {}, "unknown option '--frob'"},
      {{"import", "a", "--", "-q"}, Action::kImport, false, {"a", "-q"}, ""},
  };
  for (const ParseCase& c : cases) {
    std::string shown;
    for (const std::string& a : c.arguments) shown += "[" + a + "]";
    CommandLine got = parse_command_line(c.arguments);
    EXPECT_EQ(got.encoding, std::nullopt) << shown;
    EXPECT_EQ(got.action, c.action) << shown;
    EXPECT_EQ(got.problem, c.problem) << shown;
    if (c.action == Action::kUsageError) continue;
    EXPECT_EQ(got.quiet, c.quiet) << shown;
    EXPECT_EQ(got.names, c.names) << shown;
  }
}

TEST(ParseCommandLine, TheEncodingOfExportAndShow) {
  struct EncodingCase {
    std::vector<std::string> arguments;
    std::optional<TextEncoding> encoding;
    std::string problem;
  };
  const std::vector<EncodingCase> cases = {
      {{"export", "--encoding", "cp437", "a", "b"}, TextEncoding::kCp437, ""},
      {{"show", "a", "--encoding=CP1252"}, TextEncoding::kCp1252, ""},
      {{"--encoding", "ansel", "show", "a"}, TextEncoding::kAnsel, ""},
      {{"export", "a", "b", "--encoding", "utf-8"}, TextEncoding::kUtf8, ""},
      {{"show", "a", "--encoding", "latin1"},
       std::nullopt,
       "unknown encoding 'latin1' (cp437, cp1252, ansel or utf-8)"},
      {{"show", "a", "--encoding"}, std::nullopt, "'--encoding' wants a character set (cp437, cp1252, ansel or utf-8)"},
      {{"show", "a", "--enc=ansel"}, TextEncoding::kAnsel, ""},
      {{"show", "--enc", "cp437", "a"}, TextEncoding::kCp437, ""},
      {{"import", "--encoding", "cp437", "a", "b"},
       std::nullopt,
       "'--encoding' is for export and show: the import reads a GEDCOM file's own CHAR line"},
  };
  for (const EncodingCase& c : cases) {
    std::string shown;
    for (const std::string& a : c.arguments) shown += "[" + a + "]";
    CommandLine got = parse_command_line(c.arguments);
    EXPECT_EQ(got.problem, c.problem) << shown;
    if (c.problem.empty()) {
      EXPECT_EQ(got.encoding, c.encoding) << shown;
      EXPECT_EQ(got.names.size(), got.action == Action::kShow ? 1u : 2u) << shown;
    } else {
      EXPECT_EQ(got.action, Action::kUsageError) << shown;
    }
  }
}

TEST(CommandLineTexts, ExtensionsThousandsAndCsvValues) {
  struct Extension {
    const char* path;
    bool has;
  };
  for (Extension e : {Extension{"family", false},
                      {"family.ged", true},
                      {"tree.v2", true},
                      {"a.b/family", false},
                      {".profile", false},
                      {"dir/.hidden", false},
                      {"trailing.", true},
                      {"../up/smith_family_2024", false}}) {
    EXPECT_EQ(has_extension(e.path), e.has) << e.path;
  }
  // An input is the name given when a file stands under it; otherwise the
  // default extension is added, also when only a folder has the name.
  testing::MemoryFileSystem files;
  files.set_file("notes", "x");
  files.set_file("notes.DAT", "x");
  files.add_directory("family");
  for (auto [given, read] :
       {std::pair{"notes", "notes"}, {"family", "family.DAT"}, {"out", "out.DAT"}, {"tree.v2", "tree.v2"}}) {
    EXPECT_EQ(input_file_name(files, given, ".DAT"), read) << given;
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
  for (Value v : {Value{"Hartley     ", "Hartley"},
                  {"   ", ""},
                  {"  lead", "  lead"},
                  {"Leeds, England ", "\"Leeds, England\""},
                  {"say \"hi\"", "\"say \"\"hi\"\"\""},
                  {"a\rb", "\"a\rb\""},
                  {"a\nb  ", "\"a\nb\""},
                  {"tab\there", "tab\there"},
                  // What a spreadsheet would run as a formula gets an apostrophe in front.
                  {"=SUM(A1)", "'=SUM(A1)"},
                  {"+1", "'+1"},
                  {"-2 ", "'-2"},
                  {"@x", "'@x"},
                  {"\tx", "'\tx"},
                  {"\rx", "\"'\rx\""},
                  {"=a,b", "\"'=a,b\""},
                  {" =1", " =1"},
                  {"a=b", "a=b"},
                  {"=", "'="}}) {
    std::string row;
    append_csv_value(row, v.raw);
    EXPECT_EQ(row, v.csv) << v.raw;
  }
  EXPECT_EQ(csv_header_row(),
            "Reserved1,Reserved2,Name,Sex,PersonNumber,EventType,EventDate,EventPlace,Relatives,FatherNumber,"
            "MotherNumber,Reserved3,Note\r\n");
}

TEST(CommandLineTexts, VersionAndUsage) {
  // The version, then the copyright and the licence.
  const std::string version = version_text();
  EXPECT_EQ(version.rfind("lumconvert 1.", 0), 0u) << version;
  EXPECT_NE(version.find("\n" + std::string(settings::kCopyrightLine) + "\nLicence: MIT; "), std::string::npos)
      << version;
  // The usage ends with where to report problems.
  const std::string usage = usage_text();
  EXPECT_NE(usage.rfind("\n\nReport problems to " + std::string(settings::kReportAddress)), std::string::npos);
  EXPECT_NE(usage_text().find("lumconvert import GEDCOM DATA"), std::string::npos);
  EXPECT_NE(usage_text().find("lumconvert export DATA GEDCOM"), std::string::npos);
  EXPECT_NE(usage_text().find("lumconvert show DATA"), std::string::npos);
}

// --- A conversion in-process, on files in memory that can fail -------------

using testing::FsOperation;
using testing::MemoryFileSystem;

using testing::convert;
using testing::Converted;

// One individual with a birth, and one family with a wife but no husband or child. The counts
// expected below rest on it: 1 name, 1 family, 2 records and, in the linked export, 0 children. A
// change here changes those messages and the file sizes.
const std::string kSmallGedcom = testing::gedcom({"0 HEAD", "0 @I1@ INDI", "1 NAME Ann /Lee/", "1 BIRT",
                                                  "2 DATE 1 JAN 1900", "0 @F1@ FAM", "1 WIFE @I1@", "0 TRLR"});

TEST(CommandLineConversion, SystemPathsThroughTheMenusOperations) {
  testing::MemoryFileSystem files;
  files.add_directory("tree.d");
  files.set_file("tree.d/smith_family_2024.ged", kSmallGedcom);  // named without: ".ged" is added
  Converted c = convert(files, {"import", "tree.d/smith_family_2024", "tree.d/out.v2"});
  EXPECT_EQ(c.status, 0) << c.err;
  EXPECT_EQ(c.err, "tree.d/smith_family_2024.ged -> tree.d/out.v2: 1 names, 1 families, 2 records\n");
  EXPECT_EQ(files.file("tree.d/out.v2").size(), 3 * 256u);
  // The index files stood in a folder of the run's own, gone with it.
  for (const std::string& name : files.file_names()) EXPECT_EQ(name.rfind("/tmp/", 0), std::string::npos) << name;
  EXPECT_FALSE(files.has_file("NAME.TMP"));

  c = convert(files, {"export", "tree.d/out.v2", "back"});
  EXPECT_EQ(c.status, 0) << c.err;
  EXPECT_EQ(c.err, "tree.d/out.v2 -> back.GED: 2 records\n");
  EXPECT_NE(files.file("back.GED").find("0 TRLR\r\n"), std::string::npos);
}

TEST(CommandLineConversion, TheLinkedExportSaysWhatItWroteAndWhatWentWrong) {
  testing::MemoryFileSystem files;
  files.set_file("family.ged", kSmallGedcom);
  ASSERT_EQ(convert(files, {"-q", "import", "family", "out"}).status, 0);
  Converted c = convert(files, {"export", "--linked", "out", "tree"});
  EXPECT_EQ(c.status, 0) << c.err;
  EXPECT_EQ(c.err, "out.DAT -> tree.GED: 2 records, 1 individuals, 1 families, 0 children\n");
  EXPECT_NE(files.file("tree.GED").find("0 @I000001@ INDI\r\n1 NAME Ann /Lee/\r\n"), std::string::npos);

  c = convert(files, {"export", "--linked", "missing", "tree"});
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.err, "lumconvert: missing.DAT: cannot open: No such file or directory\n");
  const std::string earlier = files.file("tree.GED");
  files.set_fault([](FsOperation op, const std::string&) {
    return op == FsOperation::kWriteLine ? error_code::kDiskFull : error_code::kNone;
  });
  c = convert(files, {"-q", "export", "--linked", "out", "tree"});
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.err,
            "lumconvert: tree.GED: cannot write: Disk full; The disk is full, please provide more room for the "
            "conversion file.\n");
  EXPECT_EQ(files.file("tree.GED"), earlier) << "the earlier output keeps its name";
  EXPECT_FALSE(files.has_file("tree.GED~"));

  files.set_fault({});
  files.set_file("family.DAT", kSmallGedcom + std::string(300, ' '));
  c = convert(files, {"export", "--linked", "family.DAT", "other"});
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.err,
            "lumconvert: family.DAT: not a family data file: its first record does not begin with a blank "
            "and a record count\n");
  EXPECT_FALSE(files.has_file("other.GED"));
}

TEST(CommandLineConversion, AFullDiskCleansUpAsTheMenuDoes) {
  testing::MemoryFileSystem files;
  files.set_file("family.ged", kSmallGedcom);
  files.add_directory("tree.d");
  files.set_fault([](FsOperation op, const std::string& path) {
    return op == FsOperation::kWriteRecord && path == "tree.d/out.v2" ? error_code::kDiskFull : error_code::kNone;
  });
  Converted c = convert(files, {"import", "family", "tree.d/out.v2"});
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.err,
            "lumconvert: tree.d/out.v2: cannot write: Disk full; The disk is full, please provide more room for "
            "the conversion file.\n");
  // Its output and both index files are deleted, by their exact names.
  EXPECT_FALSE(files.has_file("tree.d/out.v2"));
  EXPECT_FALSE(files.has_file("NAME.TMP"));
  EXPECT_FALSE(files.has_file("FAM.TMP"));

  files.set_file("out.DAT", " 0" + std::string(254, ' '));  // a header counting no records
  files.set_fault([](FsOperation op, const std::string&) {
    return op == FsOperation::kWriteLine ? error_code::kDiskFull : error_code::kNone;
  });
  c = convert(files, {"-q", "export", "out", "back.ged"});
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.err,
            "lumconvert: back.ged: cannot write: Disk full; The disk is full, please provide more room for the "
            "conversion file.\n");
  EXPECT_FALSE(files.has_file("back.ged"));
}

TEST(CommandLineConversion, AFailureOfTheCleanUpIsASecondLine) {
  testing::MemoryFileSystem files;
  files.set_file("family.ged", kSmallGedcom);
  bool writing = false;  // the index files exist once records are written
  files.set_fault([&writing](FsOperation op, const std::string& path) {
    if (op == FsOperation::kWriteRecord) {
      writing = true;
      return error_code::kDiskFull;
    }
    if (op == FsOperation::kRemove && path.ends_with("/NAME.TMP") && writing) return error_code::kPermissionDenied;
    return error_code::kNone;
  });
  Converted c = convert(files, {"import", "family", "out"});
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.err,
            "lumconvert: out.DAT: cannot write: Disk full; The disk is full, please provide more room for the "
            "conversion file.\n"
            "lumconvert: /tmp/lumconvert-1/NAME.TMP: cannot remove: Permission denied; Unrecoverable error # 70 on "
            "line 110\n");
}

// Whole or nothing, on the command line: a failure before the output has
// its name leaves the earlier file at it (and no backup); a signal that
// comes while the output is put in place (its fsync, its rename) finds the
// run complete: a warning, status 0.
TEST(CommandLineConversion, AnOutputIsWholeOrNothingAndASignalWhilePublishingIsAWarning) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string output;
    FsOperation operation;  // in the writing of the output
    bool signal;            // else the operation fails with error 57
    int status;
  };
  const std::vector<Case> cases{
      {"import, a read in pass 3", {"import", "family", "out"}, "out.DAT", FsOperation::kReadLine, false, 1},
      {"import, signal at the fsync", {"import", "family", "out"}, "out.DAT", FsOperation::kSync, true, 0},
      {"import, signal at the rename", {"import", "family", "out"}, "out.DAT", FsOperation::kRename, true, 0},
      {"export, signal at the fsync", {"export", "data", "tree"}, "tree.GED", FsOperation::kSync, true, 0},
      {"linked, signal at the rename",
       {"export", "--linked", "data", "tree"},
       "tree.GED",
       FsOperation::kRename,
       true,
       0},
  };
  for (const Case& c : cases) {
    MemoryFileSystem files;
    files.set_file("family.ged", kSmallGedcom);
    ASSERT_EQ(convert(files, {"-q", "import", "family", "data"}).status, 0);
    files.set_file(c.output, "earlier");
    bool writing = false;
    files.set_fault([&](FsOperation op, const std::string& path) {
      if (op == FsOperation::kOpenRecords && path == "out.DAT") writing = true;  // pass 3
      if (op == FsOperation::kOpenOutput && path == "tree.GED") writing = true;
      if (op == FsOperation::kWriteLine && path == "tree.GED") writing = true;
      if (!writing || op != c.operation) return error_code::kNone;
      if (!c.signal) return path == "family.ged" ? error_code::kDeviceIoError : error_code::kNone;
      note_interrupt(SIGTERM);
      return error_code::kNone;
    });
    Converted run = convert(files, c.arguments);
    clear_interrupt();
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
    if (c.status == 0) {
      EXPECT_NE(run.err.find("lumconvert: warning: signal 15 came once the output was complete; it is kept\n"),
                std::string::npos)
          << c.what << ": " << run.err;
      EXPECT_EQ(run.err.find("stopped"), std::string::npos) << c.what << ": " << run.err;
      EXPECT_NE(files.file(c.output), "earlier") << c.what;
      EXPECT_EQ(files.file(c.output + "~"), "earlier") << c.what;
    } else {
      EXPECT_EQ(files.file(c.output), "earlier") << c.what;
      EXPECT_FALSE(files.has_file(c.output + "~")) << c.what;
      // The earlier file is still the one an export reads: no partial file stands in for it.
      files.set_fault({});
      EXPECT_EQ(convert(files, {"-q", "export", c.output, "again"}).status, 1) << c.what;
    }
    for (const std::string& name : files.file_names()) {
      EXPECT_EQ(name.find(".lumtmp-"), std::string::npos) << c.what << ": " << name;
    }
  }
}

// No output is an input, nor would its backup be: publishing moves an
// earlier file of the output's name to NAME~, so an input there would be
// lost. Neither is an output the lock file or a folder. All are refused
// with error 81 before anything is created.
TEST(CommandLineConversion, AnOutputWhoseNameOrBackupNameIsAnInputOrNoFileIsRefused) {
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  const std::string kBackup =
      "its backup name (the name with \"~\") is the input's; nothing was changed; "
      "Unrecoverable error # 81 on line ";
  for (const Case& c : std::initializer_list<Case>{
           {{"export", "tree.GED~", "tree.GED"}, "lumconvert: tree.GED: " + kBackup + "603\n"},
           {{"export", "--linked", "tree.GED~", "tree.GED"}, "lumconvert: tree.GED: " + kBackup},
           {{"import", "family.DAT~", "family.DAT"}, "lumconvert: family.DAT: " + kBackup + "301\n"},
           {{"export", "data", ".lumconvert.lock"},
            "lumconvert: .lumconvert.lock: is the name of the folder's lock file; nothing was changed; "
            "Unrecoverable error # 81 on line "},
           {{"export", "--linked", "data", "sub/.."},
            "lumconvert: sub/..: names a folder; nothing was changed; Unrecoverable error # 81 on line "},
           // Not "..GED": "." takes no extension.
           {{"export", "data", "."}, "lumconvert: .: names a folder; nothing was changed; Unrecoverable error # 81"},
       }) {
    const std::string what = c.arguments[c.arguments.size() - 2] + " -> " + c.arguments.back();
    MemoryFileSystem files;
    files.add_directory("sub");
    files.set_file("family.ged", kSmallGedcom);
    ASSERT_EQ(convert(files, {"-q", "import", "family", "data"}).status, 0);
    files.set_file("tree.GED~", files.file("data.DAT"));
    files.set_file("family.DAT~", kSmallGedcom);
    files.set_file("tree.GED", "earlier");
    files.set_file("family.DAT", "earlier");
    const std::vector<std::string> before = files.file_names();
    Converted run = convert(files, c.arguments);
    EXPECT_EQ(run.status, 1) << what;
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << what;
    EXPECT_EQ(files.file_names(), before) << what;
    EXPECT_EQ(files.file("tree.GED~"), files.file("data.DAT")) << what;
    EXPECT_EQ(files.file("family.DAT~"), kSmallGedcom) << what;
    EXPECT_EQ(files.file("tree.GED"), "earlier") << what;
  }
}

// Every name on every line is escaped: control bytes, C1 controls and the
// bidirectional embeddings, overrides and isolates, which would retitle or
// reorder the terminal; other characters pass as they are.
TEST(CommandLineConversion, EveryNameIsShownEscaped) {
  EXPECT_EQ(shown_safely("a\x1b]0;t\x07"
                         "b"),
            "a\\e]0;t\\x07b");
  EXPECT_EQ(shown_safely("\xc2\x9b"
                         "1m \xe2\x80\xae"
                         "cod.exe \xe2\x81\xa6x\xe2\x81\xa9"),
            "\\u009b1m \\u202ecod.exe \\u2066x\\u2069");
  EXPECT_EQ(shown_safely("Zo\xc3\xab \xe2\x80\xa6 \xe2\x80\xa9"), "Zo\xc3\xab \xe2\x80\xa6 \xe2\x80\xa9");

  MemoryFileSystem files;
  const std::string odd = "x\x1b[2J\xe2\x80\xae";
  const std::string shown = "x\\e[2J\\u202e";
  files.set_file(odd + ".DAT", std::string(300, 'x'));  // not a data file
  files.set_file("family.ged", kSmallGedcom);
  ASSERT_EQ(convert(files, {"-q", "import", "family", "whole"}).status, 0);
  files.set_file(odd + "2.DAT", files.file("whole.DAT") + "part");  // a partial record at the end
  for (const bool linked : {false, true}) {
    std::vector<std::string> arguments{"export", odd, "out"};
    if (linked) arguments.insert(arguments.begin() + 1, "--linked");
    Converted refused = convert(files, arguments);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err.rfind("lumconvert: " + shown + ".DAT: not a family data file", 0), 0u) << refused.err;
    arguments[arguments.size() - 2] = odd + "2";
    Converted warned = convert(files, arguments);
    EXPECT_EQ(warned.status, 0) << warned.err;
    EXPECT_EQ(warned.err.rfind("lumconvert: warning: " + shown + "2.DAT: ", 0), 0u) << warned.err;
    for (const std::string* err : {&refused.err, &warned.err}) {
      EXPECT_EQ(err->find('\x1b'), std::string::npos) << *err;
      EXPECT_EQ(err->find("\xe2\x80\xae"), std::string::npos) << *err;
    }
  }
}

// "-" as the export's GEDCOM file: standard output gets the bytes a named
// file gets, and nothing named "-" is made, backed up or deleted.
TEST(CommandLineConversion, TheExportToStandardOutputWritesTheBytesOfANamedFile) {
  testing::MemoryFileSystem files;
  files.set_file("family.ged", kSmallGedcom);
  ASSERT_EQ(convert(files, {"-q", "import", "family", "out"}).status, 0);
  ASSERT_EQ(convert(files, {"-q", "export", "out", "named"}).status, 0);
  Converted c = convert(files, {"export", "out", "-"});
  EXPECT_EQ(c.status, 0) << c.err;
  EXPECT_EQ(c.out, files.file("named.GED"));
  EXPECT_EQ(c.err, "out.DAT -> standard output: 2 records\n");
  EXPECT_FALSE(files.has_file("-"));
  EXPECT_FALSE(files.has_file("-~"));
}

// show reads through the file-system interface: the fault tests reach it.
TEST(ShowCommand, WarnsOfASizeMismatchUnlessQuietAndTellsAFailedReadWithItsReason) {
  testing::MemoryFileSystem files;
  files.set_file("family.ged", kSmallGedcom);
  ASSERT_EQ(convert(files, {"-q", "import", "family", "out"}).status, 0);
  Converted c = convert(files, {"show", "out"});
  EXPECT_EQ(c.status, 0) << c.err;
  EXPECT_EQ(c.err, "");
  EXPECT_EQ(std::count(c.out.begin(), c.out.end(), '\n'), 3);  // the header row and two records

  files.contents("out.DAT").append(10, ' ');  // a partial record after the last
  c = convert(files, {"show", "out"});
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.err,
            "lumconvert: warning: out.DAT: its size, 778 bytes, is not a whole number of 256-byte records\n"
            "lumconvert: warning: out.DAT: the header counts 2 event records, which take 768 bytes; the file "
            "has 778\n");
  EXPECT_EQ(std::count(c.out.begin(), c.out.end(), '\n'), 4);
  // -q: errors only, so neither warning; the records are shown all the same.
  Converted quiet = convert(files, {"-q", "show", "out"});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(quiet.out, c.out);

  files.set_fault([](FsOperation op, const std::string&) {
    return op == FsOperation::kReadRecord ? error_code::kDeviceIoError : error_code::kNone;
  });
  c = convert(files, {"show", "out"});
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.err, "lumconvert: out.DAT: cannot read: Device I/O error; Unrecoverable error # 57 on line " +
                       std::to_string(loc::kShowReadHeader.value) + "\n");
  EXPECT_EQ(c.out, "");
}

// The NAME line of the first individual that `export` writes for a data
// file of one birth with this Name, and the CHAR line.
struct ExportedName {
  std::string name_line;
  std::string char_line;
};

ExportedName exported_name(std::string_view name, const std::vector<std::string>& options) {
  testing::MemoryFileSystem files;
  files.set_file("legacy.DAT", testing::data_file_bytes(" 1", {{.name = name, .sex = "F", .type = "BIRTH"}}));
  std::vector<std::string> arguments{"-q", "export"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.insert(arguments.end(), {"legacy", "out"});
  Converted c = convert(files, arguments);
  EXPECT_EQ(c.status, 0) << c.err;
  ExportedName got;
  for (const std::string& line : testing::split_lines(files.file("out.GED"))) {
    if (line.starts_with("1 NAME ") && got.name_line.empty() && !line.starts_with("1 NAME Lumenvale"))
      got.name_line = line;
    if (line.starts_with("1 CHAR ")) got.char_line = line;
  }
  return got;
}

TEST(CommandLineConversion, ALegacyDataFileIsReadInTheEncodingGiven) {
  struct Case {
    std::string name;
    std::vector<std::string> options;
    std::string name_line;
    std::string char_line;
  };
  const std::vector<Case> cases = {
      // Without the option: code page 437, as in the menu.
      {"M\x81ller, Fran\x87oise", {}, "1 NAME Françoise/Müller/", "1 CHAR UTF-8"},
      {"M\x81ller, Fran\x87oise", {"--encoding", "cp437"}, "1 NAME Françoise/Müller/", "1 CHAR UTF-8"},
      {"M\xFCller, Fran\xE7oise", {"--encoding", "cp1252"}, "1 NAME Françoise/Müller/", "1 CHAR UTF-8"},
      // ANSEL: the mark before its letter; one at the line's end has nothing to stand on.
      {"M\xE8uller, Fran\xF0"
       "coise",
       {"--encoding=ansel"},
       "1 NAME Françoise/Müller/",
       "1 CHAR UTF-8"},
      {"Ann Smith\xE2", {"--encoding", "ansel"}, "1 NAME Ann Smith", "1 CHAR ASCII"},
      // Valid sequences kept, the other bytes read as Windows-1252.
      {"M\xC3\xBCller, Fran\xE7oise", {"--encoding", "utf-8"}, "1 NAME Françoise/Müller/", "1 CHAR UTF-8"},
      // A file that is UTF-8 is written as it is, whatever the option.
      {"M\xC3\xBCller, Fran\xC3\xA7oise", {"--encoding", "cp1252"}, "1 NAME Françoise/Müller/", "1 CHAR UTF-8"},
      {"Smith, Ann", {"--encoding", "cp437"}, "1 NAME Ann/Smith/", "1 CHAR ASCII"},
  };
  for (const Case& c : cases) {
    ExportedName got = exported_name(c.name, c.options);
    EXPECT_EQ(got.name_line, c.name_line) << ::testing::PrintToString(c.name);
    EXPECT_EQ(got.char_line, c.char_line) << ::testing::PrintToString(c.name);
  }
}

TEST(CommandLineConversion, ThePartOfARecordAtTheEndIsAWarningAndQuietLeavesItOut) {
  testing::MemoryFileSystem files;
  files.set_file("odd.DAT", testing::data_file_bytes(" 1", {{.name = "Lee, Ann", .type = "BIRTH"}}) + "x");
  Converted c = convert(files, {"export", "odd", "out"});
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.err,
            "lumconvert: warning: odd.DAT: its size, 513 bytes, is not a whole number of 256-byte records\n"
            "odd.DAT -> out.GED: 1 records\n");
  files.remove("out.GED");
  c = convert(files, {"-q", "export", "odd", "out"});
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.err, "");
  EXPECT_TRUE(files.has_file("out.GED"));
}

// Every conversion takes its output's name the same way: as it is with an
// extension, with the default one without, "-" as standard output where the
// output may be a GEDCOM file, a folder refused with error 81 before anything
// is made; and
// -q silences the warning of a data file's odd size.
TEST(CommandLineConversion, EveryConversionTakesItsOutputsNameTheSameWay) {
  struct Conversion {
    std::vector<std::string> command;
    std::string input;
    std::string extension;  // of the output
    std::string location;   // where it refuses an output
  };
  const std::string data_file = testing::data_file_bytes(" 1", {{.name = "Lee, Ann", .type = "BIRTH"}});
  for (const Conversion& conversion :
       {Conversion{{"import"}, "family", ".DAT", "301"}, Conversion{{"export"}, "data", ".GED", "603"},
        Conversion{{"export", "--linked"}, "data", ".GED", "905"}}) {
    const std::string what = ::testing::PrintToString(conversion.command);
    const bool to_gedcom = conversion.extension == ".GED";
    auto run = [&](MemoryFileSystem& files, std::vector<std::string> head, const std::string& output) {
      head.insert(head.end(), conversion.command.begin(), conversion.command.end());
      head.push_back(conversion.input);
      head.push_back(output);
      return convert(files, head);
    };
    struct Output {
      std::string name;
      int status;
      std::vector<std::string> made;  // the files it makes
      std::string err;                // the name its error line shows, if it fails
    };
    for (const Output& output : {
             Output{"out.v2", 0, {"out.v2"}, ""},
             Output{"out", 0, {"out" + conversion.extension}, ""},
             // A folder without an extension: the file beside it.
             Output{"sub", 0, {"sub" + conversion.extension}, ""},
             Output{"sub/", 1, {}, "sub/"},
             Output{"sub/.", 1, {}, "sub/."},
             Output{".", 1, {}, "."},
             Output{"..", 1, {}, ".."},
             Output{"./", 1, {}, "./"},
             Output{"tree.d", 1, {}, "tree.d"},
         }) {
      MemoryFileSystem files;
      files.set_file("family.ged", kSmallGedcom);
      files.set_file("data.DAT", data_file);
      files.add_directory("sub");
      files.add_directory("tree.d");
      const std::vector<std::string> before = files.file_names();
      const Converted c = run(files, {}, output.name);
      EXPECT_EQ(c.status, output.status) << what << " " << output.name << ": " << c.err;
      if (output.status != 0) {
        EXPECT_EQ(c.err, "lumconvert: " + output.err +
                             ": names a folder; nothing was changed; "
                             "Unrecoverable error # 81 on line " +
                             conversion.location + "\n")
            << what << " " << output.name;
      }
      std::vector<std::string> made;
      for (const std::string& name : files.file_names()) {
        if (std::find(before.begin(), before.end(), name) == before.end()) made.push_back(name);
      }
      EXPECT_EQ(made, output.made) << what << " " << output.name;
    }

    // "-": standard output gets the bytes a named file gets; a data file
    // cannot be a stream.
    MemoryFileSystem files;
    files.set_file("family.ged", kSmallGedcom);
    files.set_file("data.DAT", data_file);
    if (!to_gedcom) {
      std::vector<std::string> arguments = conversion.command;
      arguments.insert(arguments.end(), {conversion.input, "-"});
      EXPECT_EQ(parse_command_line(arguments).action, Action::kUsageError) << what;
      continue;
    }
    ASSERT_EQ(run(files, {"-q"}, "named").status, 0) << what;
    const std::vector<std::string> before = files.file_names();
    Converted c = run(files, {}, "-");
    EXPECT_EQ(c.status, 0) << what << ": " << c.err;
    EXPECT_EQ(c.out, files.file("named.GED")) << what;
    EXPECT_TRUE(c.err.starts_with("data.DAT -> standard output: ")) << what << ": " << c.err;
    EXPECT_EQ(files.file_names(), before) << what << ": nothing named \"-\" is made or backed up";

    files.set_file("odd.DAT", data_file + "x");
    auto run_odd = [&](std::vector<std::string> head) {
      head.insert(head.end(), conversion.command.begin(), conversion.command.end());
      head.insert(head.end(), {"odd", "o"});
      return convert(files, head);
    };
    c = run_odd({});
    EXPECT_EQ(c.status, 0) << what;
    EXPECT_TRUE(
        c.err.starts_with("lumconvert: warning: odd.DAT: its size, 513 bytes, is not a whole number of "
                          "256-byte records\n"))
        << what << ": " << c.err;
    c = run_odd({"-q"});
    EXPECT_EQ(c.status, 0) << what;
    EXPECT_EQ(c.err, "") << what;
  }
}

// Goes through the menu by scripted keys: one for the title screen, 2 for the export, then both
// file names. The data file holds GEDCOM text, which the linked export refuses with an error; this
// export must still finish and write its closing `0 TRLR`.
TEST(CommandLineConversion, TheMenusExportStillTakesAFileThatIsNotADataFile) {
  testing::Harness h(testing::Harness::Storage::kMemory);
  h.write_file("FAMILY.DAT", kSmallGedcom);
  h.any_key().keys("2").type("FAMILY").type("OUT").key_when_shown(' ', "Successful Completion");
  h.run();
  EXPECT_NE(h.read_file("OUT.GED").find("0 TRLR"), std::string::npos);
}

}  // namespace
}  // namespace lum
