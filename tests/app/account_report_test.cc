#include "app/account_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "support/command_in_memory.h"
#include "support/harness.h"
#include "support/memory_file_system.h"

// The account on the command line: the line after the summary, the report
// as CSV, and the report as an output refused and published like the others.

namespace lum {
namespace {

using testing::MemoryFileSystem;

using Ran = testing::Converted;

Ran run(MemoryFileSystem& files, const std::vector<std::string>& arguments) {
  return testing::convert(files, arguments);
}

// One item of every kind, a cut of every field.
const std::string kEveryKind = testing::gedcom({
    "0 HEAD",                                                                // 1
    "0 @I1@ INDI",                                                           // 2
    "1 NAME Alexandrina Victoria Charlotte Augusta /Saxe-Coburg-Gotha/",     // 3 cut
    "1 NAME Drina /Hanover/",                                                // 4 name
    "1 BIRT",                                                                // 5
    "2 DATE ABT 24 MAY 1819 OR 1820",                                        // 6 cut
    "2 PLAC Kensington Palace, London, Middlesex, England, United Kingdom",  // 7 cut
    "2 SOUR @S1@",                                                           // 8 citation
    "1 RESI",                                                                // 9 event
    "2 PLAC London",                                                         //
    "1 OBJE",                                                                // 11 media
    "2 FILE portrait.jpg",                                                   //
    "1 EMAIL drina@example.org",                                             // 13 other
    "1 NOTE first, \"quoted\"",                                              // 14 note
    "1 NOTE =a note too long for its field, which holds forty-nine bytes",   // 15 cut
    "1 FAMC @F9@",                                                           // 16 link
    "0 @S1@ SOUR",                                                           // 17 record
    "1 TITL Letters",                                                        //
    "0 TRLR",
});

TEST(AccountOnTheCommandLine, TheLineAfterTheSummaryNamesTheKindsThatOccur) {
  MemoryFileSystem files;
  files.set_file("queen.ged", kEveryKind);
  Ran r = run(files, {"import", "queen", "out"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "queen.ged -> out.DAT: 2 names, 0 families, 1 records\n"
            "queen.ged: not held: events 1, names 1, notes 1, citations 1, media 1, links 1, records 1, other lines 1; "
            "cut to fit: names 1, dates 1, places 1, notes 1\n");
  // Nothing to tell: no line; -q: none either.
  files.set_file("plain.ged", testing::gedcom({"0 HEAD", "0 @I1@ INDI", "1 BIRT", "0 TRLR"}));
  EXPECT_EQ(run(files, {"import", "plain", "out"}).err, "plain.ged -> out.DAT: 0 names, 0 families, 1 records\n");
  EXPECT_EQ(run(files, {"-q", "import", "queen", "out"}).err, "");
}

TEST(AccountOnTheCommandLine, TheSummaryCountsWithThousandsAndOnlyOneGroupWhereOneOccurs) {
  AccountCounts counts;
  counts.not_held[static_cast<std::size_t>(AccountKind::kCitation)] = 2830;
  EXPECT_EQ(account_summary_text("f.ged", counts), "f.ged: not held: citations 2,830");
  counts = {};
  counts.cut[static_cast<std::size_t>(CutField::kPlace)] = 1234567;
  EXPECT_EQ(account_summary_text("f.ged", counts), "f.ged: cut to fit: places 1,234,567");
  EXPECT_EQ(account_summary_text("f.ged", AccountCounts{}), "");
}

TEST(AccountOnTheCommandLine, TheReportIsCsvOfEveryItemInLineOrder) {
  MemoryFileSystem files;
  files.set_file("queen.ged", kEveryKind);
  const std::string expected =
      "line,record,kind,tag,text,stored\r\n"
      "3,I1,cut,NAME,Alexandrina Victoria Charlotte Augusta /Saxe-Coburg-Gotha/,"
      "\"Saxe-Coburg-Gotha, Alexandrina Victoria Charl\"\r\n"
      "4,I1,name,NAME,Drina /Hanover/,\r\n"
      "6,I1,cut,DATE,ABT 24 MAY 1819 OR 1820,(ABT 24 MAY 18)\r\n"
      "7,I1,cut,PLAC,\"Kensington Palace, London, Middlesex, England, United Kingdom\","
      "\"Kensington Palace, London, Middlesex, En\"\r\n"
      "8,I1,citation,SOUR,'@S1@,\r\n"
      "9,I1,event,RESI,London,\r\n"
      "11,I1,media,OBJE,portrait.jpg,\r\n"
      "13,I1,other,EMAIL,drina@example.org,\r\n"
      "14,I1,note,NOTE,\"first, \"\"quoted\"\"\",\r\n"
      "15,I1,cut,NOTE,\"'=a note too long for its field, which holds forty-nine bytes\","
      "\"'=a note too long for its field, which holds forty\"\r\n"
      "16,I1,link,FAMC,'@F9@,\r\n"
      "17,S1,record,SOUR,Letters,\r\n";
  Ran r = run(files, {"import", "--report", "lost.csv", "queen", "out"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(files.file("lost.csv"), expected);
  // To standard output, the summary staying on standard error; with -q only the report.
  r = run(files, {"-q", "import", "--report=-", "queen", "out"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(files.has_file("-"));
}

TEST(AccountOnTheCommandLine, AReportNamingAnInputTheDataFileOrABackupIsRefused) {
  MemoryFileSystem files;
  files.set_file("queen.ged", kEveryKind);
  files.add_directory("box");
  struct Case {
    std::string report;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"queen.ged", "queen.ged: is the input queen.ged itself; nothing was changed"},
      {"queen.ged~", "queen.ged~: is the input queen.ged's backup; nothing was changed"},
      {"out.DAT", "out.DAT: is the data file out.DAT itself; nothing was changed"},
      {"out.DAT~", "out.DAT~: is the data file out.DAT's backup; nothing was changed"},
      {"box", "box: is a folder; the report needs a file name"},
      {"box/", "box/: is a folder; the report needs a file name"},
  };
  for (const Case& c : cases) {
    Ran r = run(files, {"import", "--report", c.report, "queen", "out"});
    EXPECT_EQ(r.status, 1) << c.report;
    EXPECT_EQ(r.err, "lumconvert: " + c.error + "\n") << c.report;
    EXPECT_FALSE(files.has_file("out.DAT")) << c.report;
    EXPECT_FALSE(files.has_file("NAME.TMP")) << c.report;
  }
  EXPECT_EQ(files.file("queen.ged"), kEveryKind);
}

TEST(AccountOnTheCommandLine, AFailedImportLeavesNoReportAndTheEarlierOneStays) {
  MemoryFileSystem files;
  files.set_file("cut.ged", testing::gedcom({"0 HEAD", "0 @I1@ INDI", "1 RESI"}));  // no trailer
  files.set_file("lost.csv", "the earlier report");
  Ran r = run(files, {"import", "--report", "lost.csv", "cut", "out"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(files.file("lost.csv"), "the earlier report");
  EXPECT_FALSE(files.has_file("lost.csv~"));
  for (const std::string& name : files.file_names()) EXPECT_EQ(name.find("lumtmp"), std::string::npos) << name;
}

TEST(ParseCommandLine, TheReportIsAnOptionOfImport) {
  EXPECT_EQ(parse_command_line({"import", "--report", "r.csv", "a", "b"}).report, "r.csv");
  EXPECT_EQ(parse_command_line({"import", "a", "b", "--report=-"}).report, "-");
  EXPECT_EQ(parse_command_line({"import", "a", "b"}).report, std::nullopt);
  EXPECT_EQ(parse_command_line({"export", "--report", "r.csv", "a", "b"}).problem, "'--report' is an option of import");
  EXPECT_EQ(parse_command_line({"import", "a", "b", "--report"}).problem,
            "'--report' wants a file name ('-' for standard output)");
  EXPECT_EQ(parse_command_line({"import", "--report=", "a", "b"}).problem, "an empty file name");
}

}  // namespace
}  // namespace lum
