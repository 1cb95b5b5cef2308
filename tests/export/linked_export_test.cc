// The linked export: one individual per person, the families that join
// them, the names, sexes, events and notes that the records give, and the
// export's safety (cancellation, errors, backups), on data files in memory.

#include "export/linked_export.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cctype>

#include <memory>
#include <string>
#include <vector>

#include "export/export_fixtures.h"
#include "export/linked_tables.h"
#include "support/memory_file_system.h"

namespace lum {
namespace {

using testing::data_file_bytes;
using testing::EventFields;
using testing::FsOperation;
using testing::MemoryFileSystem;
using testing::split_lines;

// Counts the header up to and including the submitter's NAME line, which export_linked checks at
// index 15. A header that gains or loses a line needs a new value here, or every expected body
// shifts.
constexpr std::size_t kHeaderLines = 16;
// An index counted from 0, so this is the header's fourteenth line.
constexpr std::size_t kCharLine = 13;

// Stands in for the user: it asks for cancellation at one chosen poll, counted from 0, and a
// negative number means it does not cancel at all.
class CancelAfter : public ConversionProgress {
 public:
  explicit CancelAfter(long polls) : polls_(polls) {}
  // Started with 2, it answers no, no, yes. The yes leaves the counter at -1, so later polls
  // answer no again, and a negative counter is not decremented further.
  bool cancel_requested() override { return polls_ >= 0 && polls_-- == 0; }
  void records_read(int read, std::int64_t done, std::int64_t total) override {
    last_read = read;
    last_done = done;
    last_total = total;
  }
  int last_read = 0;
  std::int64_t last_done = 0;
  std::int64_t last_total = 0;

 private:
  long polls_;
};

// After a run that did not finish, only result is filled in. The other two members stay empty, so
// a comparison of lines then fails rather than reading an old file.
struct Exported {
  LinkedExportResult result;
  std::string character_set;       // the header's "1 CHAR" line
  std::vector<std::string> lines;  // after the header
};

// Expects the caller to have put in.DAT into fs, and leaves fs to the caller, who can look
// afterwards at backups, leftover files and the untouched input.
Exported export_linked(MemoryFileSystem& fs, LinkedExportOptions options = {}, long cancel_after = -1) {
  FixedClock clock(Date{2024, 5, 6});
  CancelAfter progress(cancel_after);
  Exported out;
  out.result = run_linked_export("in.DAT", "out.GED", options, fs, clock, progress);
  // A run that failed or was cancelled may leave no out.GED, or an earlier one, so the file is
  // read only after success.
  if (!out.result.done()) return out;
  std::vector<std::string> lines = split_lines(fs.file("out.GED"));
  EXPECT_GE(lines.size(), kHeaderLines + 1);
  // EXPECT_GE reports a failure but lets the function go on, and the ASSERT forms cannot be used
  // in a function that returns a value. The check is therefore repeated before the lines are
  // indexed. The extra line is for the trailer, which follows even an empty body.
  if (lines.size() < kHeaderLines + 1) return out;
  EXPECT_EQ(lines[kHeaderLines - 1], "1 NAME Lumenvale Genealogy Works") << "the header ends with the submitter";
  out.character_set = lines[kCharLine];
  out.lines.assign(lines.begin() + kHeaderLines, lines.end());
  return out;
}

// For tests that need just the output: the file system lives only during this call, and the lines
// are returned as copies.
Exported export_linked(const std::string& data_file, LinkedExportOptions options = {}) {
  MemoryFileSystem fs;
  fs.set_file("in.DAT", data_file);
  return export_linked(fs, options);
}

// Builds the record count with a leading blank, " 5" for five records, the same form as the counts
// that other tests write out by hand.
std::vector<std::string> lines_of(std::initializer_list<EventFields> records) {
  std::string count(1, ' ');  // appended: GCC 12 -O3 misjudges " " + std::string (-Wrestrict)
  count += std::to_string(records.size());
  return export_linked(data_file_bytes(count, records)).lines;
}

// The lines of one record of the output, from its level-0 line to the next.
std::vector<std::string> record_of(const std::vector<std::string>& lines, const std::string& head) {
  // Stays empty if no line equals head, so a test that indexes the result relies on the record
  // being present. The inner loop moves the same index on and the break ends the search, so only
  // the first match is returned.
  std::vector<std::string> record;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != head) continue;
    record.push_back(lines[i]);
    for (++i; i < lines.size() && lines[i][0] != '0'; ++i) record.push_back(lines[i]);
    break;
  }
  return record;
}

// --- A family, whole -------------------------------------------------------

TEST(LinkedExport, AFamilyComesOutAsOnePersonEachJoinedByTheirFamily) {
  const std::vector<std::string> lines = lines_of({
      {.name = "Smith, John",
       .sex = "M",
       .type = "BIRTH",
       .date = "1 JAN 1850",
       .place = "Leeds",
       .note = "A farmer.",
       .person = "000001"},
      {.name = "Smith, John", .sex = "M", .type = "DEATH", .date = "1910", .note = "A farmer.", .person = "000001"},
      {.name = "Smith, John",
       .sex = "M",
       .type = "MARRIAGE",
       .date = "1875",
       .place = "York",
       .relatives = "S-Brown, Mary",
       .note = "In church.",
       .person = "000001",
       .father = "000002"},
      {.name = "Smith, Anne",
       .sex = "F",
       .type = "BIRTH",
       .date = "1876",
       .relatives = "F-Smith, John   M-Brown, Mary",
       .person = "000003",
       .father = "000001",
       .mother = "000002"},
      {.name = "Smith, Tom",
       .sex = "M",
       .type = "CHRISTENING",
       .relatives = "F-Smith, John   M-Brown, Mary",
       .person = "000004",
       .father = "000001",
       .mother = "000002"},
  });
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "0 @I000001@ INDI",
                       "1 NAME John /Smith/",  // the closed father's text: "Smith, John "
                       "1 SEX M",
                       "1 BIRT",
                       "2 DATE 1 JAN 1850",
                       "2 PLAC Leeds",
                       "1 DEAT",
                       "2 DATE 1910",
                       "1 NOTE A farmer.",
                       "1 FAMS @F1@",
                       "0 @F1@ FAM",
                       "1 HUSB @I000001@",
                       "1 WIFE @I000002@",
                       "1 MARR",
                       "2 DATE 1875",
                       "2 PLAC York",
                       "1 NOTE In church.",
                       "1 CHIL @I000003@",
                       "1 CHIL @I000004@",
                       "0 @I000003@ INDI",
                       "1 NAME Anne /Smith/",
                       "1 SEX F",
                       "1 BIRT",
                       "2 DATE 1876",
                       "1 FAMC @F1@",
                       "0 @I000004@ INDI",
                       "1 NAME Tom /Smith/",
                       "1 SEX M",
                       "1 CHR",
                       "1 FAMC @F1@",
                       // Named only by others' records: after those with records of their own.
                       "0 @I000002@ INDI",
                       "1 NAME Mary /Brown/",
                       "1 SEX F",
                       "1 FAMS @F1@",
                       "0 TRLR",
                   }));
}

// --- Names -----------------------------------------------------------------

TEST(LinkedExport, NamesInGedcomFormGiveTheImportItsTextBack) {
  struct Case {
    const char* text;
    bool closed;
    const char* gedcom;
  };
  // A closed text is taken as it stands, so "Smith, John Henry" gets no blank before its slash,
  // whereas an open text gets one added. Where the given part already ends in a blank, as in
  // "Smith, John ", that blank is kept and closed and open look alike. Text without a comma is
  // taken wholly as a surname, and two blanks in a row do not end the given part: "John  Jr"
  // survives whole.
  for (const Case& c : {
           Case{"Smith, John ", true, "John /Smith/"},
           {"Smith, John", false, "John /Smith/"},
           {"Smith, John Henry", true, "John Henry/Smith/"},
           {"Smith,", false, "/Smith/"},
           {"Smith, ", true, "/Smith/"},
           {"Bartholomew-Fitzwilliam-Montgomery-Smythe", false, "/Bartholomew-Fitzwilliam-Montgomery-Smythe/"},
           {", John", true, "John"},
           {", John", false, "John //"},
           {", John ", true, "John //"},
           {", ", true, "//"},
           {",", false, "//"},
           {" van Dyke, Anna", false, "Anna / van Dyke/"},
           {"Smith, John  Jr", false, "John  Jr /Smith/"},
       }) {
    std::string out;
    to_linked_gedcom_name(c.text, c.closed, out);
    EXPECT_EQ(out, c.gedcom) << '"' << c.text << "\" " << (c.closed ? "closed" : "open");
  }
}

TEST(LinkedExport, TheLongestTextNamesAPersonAndItsOwnNameRules) {
  const std::string long_wife = "Featherstonehaugh-Cholmondeley, Wilhelmina Jo";  // 45: the Name field's
  const std::vector<std::string> lines = lines_of({
      // The wife's own record cuts her name at 45; her husband's record
      // holds 49 of it after "S-".
      {.name = long_wife, .sex = "F", .type = "BIRTH", .person = "000002"},
      {.name = "Smith, John",
       .sex = "M",
       .type = "MARRIAGE",
       .relatives = "S-" + long_wife + "sephine",
       .person = "000001",
       .father = "000002"},
      // A child's record names its father otherwise: not the beginning of
      // his own Name, so it is not his name.
      {.name = "Smith, Ann",
       .type = "BIRTH",
       .relatives = "F-Smyth, Jon   M-" + long_wife.substr(0, 10),
       .person = "000003",
       .father = "000001",
       .mother = "000002"},
      {.name = "Smith, John", .sex = "M", .type = "BIRTH", .person = "000001"},
      // All its own Names blank: no name, whatever others call it.
      {.type = "BIRTH", .relatives = "F-Smith, John", .person = "000004", .father = "000001"},
      {.type = "BIRTH",
       .relatives = "F-Nobody, Known   M-Smith, Ann",
       .person = "000005",
       .father = "000004",
       .mother = "000003"},
  });
  EXPECT_EQ(record_of(lines, "0 @I000002@ INDI")[1], "1 NAME Wilhelmina Joseph /Featherstonehaugh-Cholmondeley/");
  EXPECT_EQ(record_of(lines, "0 @I000001@ INDI")[1], "1 NAME John /Smith/");
  const std::vector<std::string> unnamed = record_of(lines, "0 @I000004@ INDI");
  ASSERT_GE(unnamed.size(), 2u);
  EXPECT_EQ(unnamed[1], "1 BIRT") << "no NAME line";
}

TEST(LinkedExport, PeopleWithoutRecordsTakeTheLongestTextAClosedOneFirst) {
  const std::vector<std::string> lines = lines_of({
      {.name = "Doe, Ann", .type = "BIRTH", .relatives = "F-Doe, Jim", .person = "000010", .father = "000001"},
      {.name = "Doe, Bob",
       .type = "BIRTH",
       .relatives = "F-Doe, Jim   M-Roe, Sue",
       .person = "000011",
       .father = "000001",
       .mother = "000002"},
      {.name = "Doe, Cy",
       .type = "BIRTH",
       .relatives = "F-Doe, James   M-Roe, Susan",
       .person = "000012",
       .father = "000001",
       .mother = "000002"},
  });
  // "Doe, Jim" (open) and "Doe, Jim " (closed) give way to "Doe, James ":
  // texts that do not continue one another are all kept until the end.
  EXPECT_EQ(record_of(lines, "0 @I000001@ INDI")[1], "1 NAME James /Doe/");
  EXPECT_EQ(record_of(lines, "0 @I000002@ INDI")[1], "1 NAME Susan /Roe/");
}

// --- Sex, events, notes ------------------------------------------------------

TEST(LinkedExport, SexIsTheFirstStoredOneElseTheFirstRole) {
  const std::vector<std::string> lines = lines_of({
      {.name = "A, B", .type = "BIRTH", .person = "000001"},
      {.name = "A, B", .sex = "U", .type = "DEATH", .person = "000001"},
      {.name = "A, B", .sex = "F", .type = "BURIAL", .person = "000001"},
      {.name = "C, D", .type = "BIRTH", .person = "000002"},
      // 000003 is first a father, then a husband's wife.
      {.name = "E, F", .sex = "M", .type = "BIRTH", .person = "000004", .father = "000003"},
      {.name = "G, H", .sex = "M", .type = "MARRIAGE", .relatives = "S-I, J", .person = "000005", .father = "000003"},
  });
  EXPECT_EQ(record_of(lines, "0 @I000001@ INDI")[2], "1 SEX U");
  EXPECT_EQ(record_of(lines, "0 @I000002@ INDI"),
            (std::vector<std::string>{"0 @I000002@ INDI", "1 NAME D /C/", "1 BIRT"}));
  EXPECT_EQ(record_of(lines, "0 @I000003@ INDI")[2], "1 SEX M");
}

TEST(LinkedExport, EventsOncePerKindDateAndPlaceAndEachNoteOnce) {
  // "BIRTH", "Born" and "bir" are all read as a birth. The first two agree in date and place and
  // merge into one event, though both of their notes are kept; the third has another date and
  // stays separate. The baptism adds no event to the output.
  const std::vector<std::string> lines = lines_of({
      {.name = "A, B", .type = "BIRTH", .date = "1800", .note = "One.", .person = "000001"},
      {.name = "A, B", .type = "Born", .date = "1800", .note = "Two.", .person = "000001"},
      {.name = "A, B", .type = "bir", .date = "1801", .note = "One.", .person = "000001"},
      {.name = "A, B", .type = "DIED", .date = "@#DHEBREW@ 29 T", .place = "Safed", .person = "000001"},
      {.name = "A, B", .type = "BURIAL", .date = "@#DHEBREW@ 5760", .person = "000001"},
      {.name = "A, B", .type = "BAPTISM", .date = "1802", .person = "000001"},
  });
  // Notes follow all events, in the order in which they first appear. The date "@#DHEBREW@ 29 T"
  // fills the 15-character field with its month incomplete, so it is written in parentheses,
  // GEDCOM's form for free text. "@#DHEBREW@ 5760" is a complete year and passes unchanged.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "0 @I000001@ INDI",
                       "1 NAME B /A/",
                       "1 BIRT",
                       "2 DATE 1800",
                       "1 BIRT",
                       "2 DATE 1801",
                       "1 DEAT",
                       "2 DATE (@#DHEBREW@ 29 T)",
                       "2 PLAC Safed",
                       "1 BURI",
                       "2 DATE @#DHEBREW@ 5760",
                       "1 NOTE One.",
                       "1 NOTE Two.",
                       "0 TRLR",
                   }));
}

TEST(LinkedExport, ARecordWithoutANumberIsAPersonOfItsOwn) {
  const std::vector<std::string> lines = lines_of({
      {.name = "A, B", .type = "BIRTH"},
      {.name = "A, B", .type = "DEATH"},
      {.name = "C, D", .type = "BIRTH", .person = "000001"},
  });
  EXPECT_EQ(lines, (std::vector<std::string>{"0 @IN1@ INDI", "1 NAME B /A/", "1 BIRT", "0 @IN2@ INDI", "1 NAME B /A/",
                                             "1 DEAT", "0 @I000001@ INDI", "1 NAME D /C/", "1 BIRT", "0 TRLR"}));
}

// A number that cannot stand between a cross-reference's "@"s (from a
// malformed INDI line: a blank, "@", a control character) is written as an
// "N" number, one per person, beyond those of the records without one; its
// records stay one person, and its links follow it.
TEST(LinkedExport, ANumberThatCannotBeACrossReferenceIsAnNNumber) {
  const std::vector<std::string> lines = lines_of({
      {.name = "A, B", .type = "BIRTH"},
      {.name = "C, D", .type = "BIRTH", .person = "@I1"},
      {.name = "C, D", .type = "DEATH", .person = "@I1"},
      {.name = "E, F", .type = "BIRTH", .person = "1 2"},
      {.name = "G, H",
       .type = "BIRTH",
       .person = "\x01"
                 "7",
       .father = "@I1"},
      {.name = "C, D", .type = "MARRIAGE", .relatives = "S-E, F", .person = "@I1", .father = "1 2"},
  });
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "0 @IN1@ INDI", "1 NAME B /A/", "1 BIRT",       "0 @IN3@ INDI", "1 NAME D /C/", "1 BIRT",
                       "1 DEAT",       "1 FAMS @F1@",  "1 FAMS @F2@",  "0 @IN4@ INDI", "1 NAME F /E/", "1 BIRT",
                       "1 FAMS @F1@",  "0 @IN5@ INDI", "1 NAME H /G/", "1 BIRT",       "1 FAMC @F2@",  "0 @F1@ FAM",
                       "1 HUSB @IN3@", "1 WIFE @IN4@", "0 @F2@ FAM",   "1 HUSB @IN3@", "1 CHIL @IN5@", "0 TRLR"}));
  for (const std::string& line : lines) {
    const std::size_t at = line.find('@');
    if (at == std::string::npos || line.starts_with("2 DATE")) continue;
    const std::string pointer = line.substr(at + 1, line.find('@', at + 1) - at - 1);
    EXPECT_TRUE(std::all_of(pointer.begin(), pointer.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c));
    })) << line;
  }
}

TEST(LinkedExport, AFathersNameThatLeavesOnlyAnMInRelativesIsReadWithoutIt) {
  // The import's Relatives: "F-", the father's name, "  M-" and the mother's,
  // cut to 51 bytes; a name of 46 bytes leaves "  M" at the end.
  for (const std::size_t length : {45u, 46u, 47u}) {
    const std::string given(length - 10, 'G');
    const std::string father = "Surname, " + given + " ";
    const std::string relatives = "F-" + father + "  M-Mother, Ann ";
    const std::vector<std::string> lines = lines_of({
        {.name = father, .sex = "M", .type = "BIRTH", .person = "000001"},
        {.name = "Mother, Ann ", .sex = "F", .type = "BIRTH", .person = "000002"},
        {.name = "Surname, Son ",
         .type = "BIRTH",
         .relatives = relatives,
         .person = "000003",
         .father = "000001",
         .mother = "000002"},
    });
    EXPECT_EQ(record_of(lines, "0 @I000001@ INDI").at(1), "1 NAME " + given + " /Surname/") << length;
    EXPECT_EQ(record_of(lines, "0 @I000002@ INDI").at(1), "1 NAME Ann /Mother/") << length;
  }
}

TEST(LinkedExport, APersonRecordGivesThePersonWithoutAnEvent) {
  const std::vector<std::string> lines = lines_of({
      {.name = "H, A", .sex = "M", .type = "PERSON", .note = "Quiet.", .person = "000001"},
      {.name = "W, B", .sex = "F", .type = "PERSON", .person = "000002"},
      {.name = "H, A", .sex = "M", .type = "MARRIAGE", .relatives = "S-W, B", .person = "000001", .father = "000002"},
      {.name = "H, C",
       .sex = "F",
       .type = "PERSON",
       .relatives = "F-H, A   M-W, B",
       .note = "Only child.",
       .person = "000003",
       .father = "000001",
       .mother = "000002"},
      {.name = "H, D", .type = "PERSONAL", .person = "000004"},  // no PERSON record
  });
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "0 @I000001@ INDI", "1 NAME A /H/",       "1 SEX M",          "1 NOTE Quiet.",    "1 FAMS @F1@",
                       "0 @I000002@ INDI", "1 NAME B /W/",       "1 SEX F",          "1 FAMS @F1@",      "0 @F1@ FAM",
                       "1 HUSB @I000001@", "1 WIFE @I000002@",   "1 CHIL @I000003@", "0 @I000003@ INDI", "1 NAME C /H/",
                       "1 SEX F",          "1 NOTE Only child.", "1 FAMC @F1@",      "0 TRLR",
                   }));
}

// --- Families ----------------------------------------------------------------

TEST(LinkedExport, EveryMarriageRecordIsAFamilyAndChildrenGoToTheFirstOfTheirParents) {
  const std::vector<std::string> lines = lines_of({
      // Married twice; a family that names no one.
      {.name = "H, A",
       .type = "MARRIAGE",
       .date = "1900",
       .relatives = "S-W, B",
       .person = "000001",
       .father = "000002"},
      {.name = "H, A",
       .type = "MARRIAGE",
       .date = "1910",
       .relatives = "S-W, B",
       .person = "000001",
       .father = "000002"},
      {.type = "MARRIAGE"},
      {.name = "W, C", .type = "MARRIAGE", .person = "000005"},
      {.name = "K, D",
       .type = "BIRTH",
       .relatives = "F-H, A   M-W, B",
       .person = "000003",
       .father = "000001",
       .mother = "000002"},
      {.name = "K, D",
       .type = "DEATH",
       .relatives = "F-H, A   M-W, B",
       .person = "000003",
       .father = "000001",
       .mother = "000002"},
      // A wife's family: she alone as its mother.
      {.name = "K, E", .type = "BIRTH", .relatives = "  M-W, C", .person = "000004", .mother = "000005"},
  });
  EXPECT_EQ(record_of(lines, "0 @F1@ FAM"),
            (std::vector<std::string>{"0 @F1@ FAM", "1 HUSB @I000001@", "1 WIFE @I000002@", "1 MARR", "2 DATE 1900",
                                      "1 CHIL @I000003@"}));
  EXPECT_EQ(record_of(lines, "0 @F2@ FAM"),
            (std::vector<std::string>{"0 @F2@ FAM", "1 HUSB @I000001@", "1 WIFE @I000002@", "1 MARR", "2 DATE 1910"}));
  EXPECT_EQ(record_of(lines, "0 @F3@ FAM"), (std::vector<std::string>{"0 @F3@ FAM"}));
  EXPECT_EQ(record_of(lines, "0 @F4@ FAM"),
            (std::vector<std::string>{"0 @F4@ FAM", "1 WIFE @I000005@", "1 CHIL @I000004@"}));
  EXPECT_EQ(record_of(lines, "0 @I000001@ INDI"),
            (std::vector<std::string>{"0 @I000001@ INDI", "1 NAME A /H/", "1 SEX M", "1 FAMS @F1@", "1 FAMS @F2@"}));
}

TEST(LinkedExport, OneParentFamiliesAndParentsWithoutAMarriage) {
  const std::vector<std::string> lines = lines_of({
      // A natural father's family and an adoptive mother's.
      {.name = "F, A", .type = "MARRIAGE", .relatives = "S-", .person = "000001"},
      {.name = "M, B", .type = "MARRIAGE", .person = "000002"},
      {.name = "C, C",
       .type = "BIRTH",
       .relatives = "F-F, A   M-M, B",
       .person = "000003",
       .father = "000001",
       .mother = "000002"},
      // Parents that no marriage record joins: a family made for them, once.
      {.name = "D, D",
       .type = "BIRTH",
       .relatives = "F-P, Q   M-R, S",
       .person = "000004",
       .father = "000010",
       .mother = "000011"},
      {.name = "E, E",
       .type = "BIRTH",
       .relatives = "F-P, Q   M-R, S",
       .person = "000005",
       .father = "000010",
       .mother = "000011"},
      // A lone father without a family: one made for him alone.
      {.name = "G, G", .type = "BIRTH", .relatives = "F-T, U", .person = "000006", .father = "000012"},
  });
  EXPECT_EQ(record_of(lines, "0 @I000003@ INDI"),
            (std::vector<std::string>{"0 @I000003@ INDI", "1 NAME C /C/", "1 BIRT", "1 FAMC @F1@", "1 FAMC @F2@"}));
  EXPECT_EQ(record_of(lines, "0 @F1@ FAM"),
            (std::vector<std::string>{"0 @F1@ FAM", "1 HUSB @I000001@", "1 CHIL @I000003@"}));
  EXPECT_EQ(record_of(lines, "0 @F2@ FAM"),
            (std::vector<std::string>{"0 @F2@ FAM", "1 WIFE @I000002@", "1 CHIL @I000003@"}));
  // After every individual: the people named only by others, then the made families.
  ASSERT_GE(lines.size(), 21u);
  const std::vector<std::string> tail(lines.end() - 21, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "0 @I000010@ INDI", "1 NAME Q /P/",     "1 SEX M",     "1 FAMS @F3@",      "0 @I000011@ INDI",
                      "1 NAME S /R/",     "1 SEX F",          "1 FAMS @F3@", "0 @I000012@ INDI", "1 NAME U /T/",
                      "1 SEX M",          "1 FAMS @F4@",      "0 @F3@ FAM",  "1 HUSB @I000010@", "1 WIFE @I000011@",
                      "1 CHIL @I000004@", "1 CHIL @I000005@", "0 @F4@ FAM",  "1 HUSB @I000012@", "1 CHIL @I000006@",
                      "0 TRLR",
                  }));
}

// --- Reading ---------------------------------------------------------------

TEST(LinkedExport, RecordsPastTheEndAndUnclassifiedOnesAreSkippedAndLineBreaksAreBlanks) {
  const std::string file = data_file_bytes(" 1000", {
                                                        {.name = "A, B", .type = "RESIDENCE", .person = "000001"},
                                                        {.name = "A, B",
                                                         .type = "BIRTH",
                                                         .place = "York\r\n1 DEAT",
                                                         .note = "Ann\r\n0 @I9@ INDI",
                                                         .person = "000002"},
                                                    });
  const Exported out = export_linked(file);
  ASSERT_TRUE(out.result.done());
  EXPECT_EQ(out.result.counts.records, 2);  // those converted, not the header's count
  EXPECT_EQ(out.result.counts.individuals, 1);
  EXPECT_EQ(out.lines, (std::vector<std::string>{"0 @I000002@ INDI", "1 NAME B /A/", "1 BIRT", "2 PLAC York  1 DEAT",
                                                 "1 NOTE Ann  0 @I9@ INDI", "0 TRLR"}));
  EXPECT_EQ(out.character_set, "1 CHAR ASCII");
}

TEST(LinkedExport, TextComesOutInUtf8WhateverTheDataFileHolds) {
  struct Case {
    std::string name;  // the data file's bytes
    std::optional<TextEncoding> encoding;
    std::string gedcom;
    const char* character_set;
  };
  const std::vector<Case> cases = {
      {"M\xC3\xBCller, J\xC3\xBCrgen", std::nullopt, "Jürgen /Müller/", "1 CHAR UTF-8"},
      {"M\x81ller, J\x81rgen", std::nullopt, "Jürgen /Müller/", "1 CHAR UTF-8"},  // code page 437
      {"M\xFCller, J\xFCrgen", TextEncoding::kCp1252, "Jürgen /Müller/", "1 CHAR UTF-8"},
      {"M\xE8uller, J\xE8urgen", TextEncoding::kAnsel, "Jürgen /Müller/", "1 CHAR UTF-8"},
      {"Muller, Jurgen", TextEncoding::kCp1252, "Jurgen /Muller/", "1 CHAR ASCII"},
  };
  for (const Case& c : cases) {
    const Exported out =
        export_linked(data_file_bytes(" 1", {{.name = c.name, .type = "BIRTH", .place = c.name, .person = "000001"}}),
                      LinkedExportOptions{c.encoding});
    ASSERT_GE(out.lines.size(), 4u) << c.gedcom;
    EXPECT_EQ(out.lines[1], "1 NAME " + c.gedcom);
    EXPECT_EQ(out.character_set, c.character_set) << c.gedcom;
  }
}

// --- Safety ----------------------------------------------------------------

TEST(LinkedExport, AnExistingOutputIsKeptAsItsBackupAndTheDataFileIsNeverWritten) {
  MemoryFileSystem fs;
  const std::string data = data_file_bytes(" 1", {{.name = "A, B", .type = "BIRTH", .person = "000001"}});
  fs.set_file("in.DAT", data);
  fs.set_file("out.GED", "the user's file");
  // Makes a write to the data file an error, so the export can finish only if it opens that file
  // for reading alone.
  fs.set_read_only("in.DAT");
  const Exported out = export_linked(fs);
  ASSERT_TRUE(out.result.done()) << out.result.failure.code.value << " at " << out.result.failure.location.value;
  // The backup's name is the output's name with a tilde added, and it holds the earlier content
  // unchanged.
  EXPECT_EQ(fs.file("out.GED~"), "the user's file");
  EXPECT_EQ(fs.file("in.DAT"), data);
  EXPECT_EQ(out.result.counts.individuals, 1);
}

TEST(LinkedExport, ACancellationInEitherReadLeavesNoOutput) {
  const std::string data = data_file_bytes(" 3", {{.name = "A, B", .type = "BIRTH", .person = "000001"},
                                                  {.name = "C, D", .type = "BIRTH", .person = "000002"},
                                                  {.name = "E, F", .type = "BIRTH", .person = "000003"}});
  // Polls are counted across the whole export and do not start again with the second read. With
  // three records, the values from 0 to 5 fall in both reads.
  for (long polls : {0L, 2L, 3L, 5L}) {
    MemoryFileSystem fs;
    fs.set_file("in.DAT", data);
    const Exported out = export_linked(fs, {}, polls);
    EXPECT_EQ(out.result.end, JobEnd::kCancelled) << polls;
    EXPECT_FALSE(fs.has_file("out.GED")) << polls;
  }
}

// Another program converting in the GEDCOM file's folder: the export ends
// as a busy folder, with nothing written.
TEST(LinkedExport, ABusyFolderIsTheResultAndWritesNothing) {
  MemoryFileSystem fs;
  fs.set_file("in.DAT", data_file_bytes(" 1", {{.name = "A, B", .type = "BIRTH", .person = "000001"}}));
  // Holds the lock until the end of the test, so the folder is still taken while the export runs.
  // The empty name stands for the folder of "out.GED", which has no folder part.
  std::unique_ptr<FolderLock> other;
  ASSERT_EQ(fs.lock_folders({""}, other), error_code::kNone);
  const Exported out = export_linked(fs);
  EXPECT_EQ(out.result.end, JobEnd::kFolderBusy);
  // With the data file as the sole name left, neither an output nor a temporary file was created
  // before the lock was refused.
  EXPECT_EQ(fs.file_names(), (std::vector<std::string>{"in.DAT"}));
}

TEST(LinkedExport, AnErrorNamesItsFileAndStepAndLeavesNoOutput) {
  struct Case {
    FsOperation op;
    const char* path;
    ErrorCode code;
    const char* file;
    const char* action;
    int location;
  };
  // Each row makes one operation on one file fail and gives the file, step and location that the
  // result must name. The rows run from opening the input to writing the output, so an error at an
  // early step is told apart from one at a late step.
  for (const Case& c : {
           Case{FsOperation::kOpenInput, "in.DAT", error_code::kFileNotFound, "in.DAT", "open", 900},
           {FsOperation::kReadRecord, "in.DAT", error_code::kDeviceIoError, "in.DAT", "read", 902},
           // The earlier file moved to its backup when the new one takes the name.
           {FsOperation::kRename, "out.GED", error_code::kPermissionDenied, "out.GED", "write", 912},
           {FsOperation::kOpenOutput, "out.GED", error_code::kPathNotFound, "out.GED", "create", 905},
           {FsOperation::kWriteLine, "out.GED", error_code::kDiskFull, "out.GED", "write", 606},
       }) {
    MemoryFileSystem fs;
    fs.set_file("in.DAT", data_file_bytes(" 1", {{.name = "A, B", .type = "BIRTH", .person = "000001"}}));
    fs.set_file("out.GED", "old");
    // The fault depends on both operation and path, so the same operation on another file still
    // works. It returns the error each time the pair comes up, not just once, so a second try
    // would fail too.
    fs.set_fault([&](FsOperation op, const std::string& path) {
      return op == c.op && path == c.path ? c.code : error_code::kNone;
    });
    const Exported out = export_linked(fs);
    EXPECT_EQ(out.result.end, JobEnd::kFailed) << c.action;
    EXPECT_EQ(out.result.failure.code, c.code) << c.action;
    EXPECT_EQ(out.result.failure.location.value, c.location) << c.action;
    EXPECT_EQ(out.result.failure.file, c.file) << c.action;
    EXPECT_EQ(out.result.failure.action, c.action);
    EXPECT_EQ(fs.file("out.GED"), "old") << c.action << ": the earlier output keeps its name";
    // A leftover temporary file or "out.GED~" would show in this list. That matters most in the
    // rename case, where the earlier file had already been moved to its backup name and has to be
    // moved back.
    EXPECT_EQ(fs.file_names(), (std::vector<std::string>{"in.DAT", "out.GED"})) << c.action;
  }
}

}  // namespace
}  // namespace lum
