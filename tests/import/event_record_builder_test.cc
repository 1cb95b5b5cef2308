#include "import/event_record_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/locations.h"
#include "datafile/family_data_file.h"
#include "platform/file_table.h"
#include "support/memory_file_system.h"
#include "support/progress_recorder.h"

namespace lum::testing {
namespace {

// The fields of one expected event record; what is not given is blank.
struct Expected {
  // The tests fill these by position, so the order matters: in a list, the three numbers are the
  // third, eighth and ninth texts. An empty text leaves its field blank.
  std::string name, sex, number, type, date, place, relatives, father_number, mother_number, note;
};

// The 256 bytes of an event record, laid out field by field.
std::string record_bytes(const Expected& e) {
  // Starting from blanks settles the bytes that belong to no field below: 0 to 18 and 201 to 206
  // must be blank in the written record too.
  std::string bytes(256, ' ');
  // Replaces as many characters as it inserts, so the length stays 256 and later offsets hold. A
  // value longer than its field loses its end: seven digits put into a width of 6 keep the first
  // six.
  auto put = [&](std::size_t offset, std::size_t width, const std::string& value) {
    bytes.replace(offset, std::min(width, value.size()), value.substr(0, width));
  };
  put(19, 45, e.name);
  put(64, 1, e.sex);
  put(65, 6, e.number);
  put(71, 12, e.type);
  put(83, 15, e.date);
  put(98, 40, e.place);
  put(138, 51, e.relatives);
  put(189, 6, e.father_number);
  put(195, 6, e.mother_number);
  put(207, 49, e.note);
  return bytes;
}

class EventRecordBuilderTest : public ::testing::Test {
 protected:
  EventRecordBuilderTest() {
    // The header has to be written before the first event record, because records() skips the
    // first 256 bytes. The count of 12 is arbitrary for the records themselves, but
    // TellsTheCountAfterEachRecordWritten expects to get it back through the progress recorder.
    data_.open("TEST.DAT", true, Location{0});
    data_.write_header(1, "", Location{0});
    data_.clear_event_record();
    builder_.set_expected_record_count(12);
  }

  void scan(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) builder_.scan_line(line);
  }
  void build(const std::vector<std::string>& lines) {
    scan(lines);
    builder_.write_records();
  }
  // The event records written so far, after the header.
  std::vector<std::string> records() const {
    const std::string& file = fs_.staged("TEST.DAT");
    std::vector<std::string> out;
    // Begins behind the header and takes whole records only; a shorter rest at the end of the file
    // would not be returned.
    for (std::size_t at = 256; at + 256 <= file.size(); at += 256) out.push_back(file.substr(at, 256));
    return out;
  }
  void expect_records(const std::vector<Expected>& expected) {
    std::vector<std::string> got = records();
    // Stops this helper when the counts differ, since the loop indexes expected by the position in
    // got.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k], record_bytes(expected[k])) << "record " << k + 1;
    }
  }

  // The order of declaration matters: each object is built from ones above it, so these must be
  // constructed earlier and destroyed later than the builder that uses them.
  MemoryFileSystem fs_;
  FileTable files_{fs_};
  FamilyDataFile data_{files_, 3};
  ProgressRecorder progress_;
  EventRecordBuilder builder_{data_, progress_};
};

TEST_F(EventRecordBuilderTest, AnIndividualGetsOneRecordPerEventInBirthDeathBurialOrder) {
  build({"0 @I12@ INDI", "1 NAME John /Smith/", "1 SEX M", "1 BURI", "2 PLAC York", "1 DEAT", "2 DATE 2 FEB 1970",
         "1 BIRT", "2 DATE 1 JAN 1900", "2 PLAC Leeds", "1 FATH Will /Smith/", "2 FNUM @I7@", "1 MOTH Ann /Lee/",
         "2 MNUM @I8@", "1 FAMC @F3@", "1 NOTE Quiet man"});
  Expected person{"Smith, John ", "M",      "000012",   "", "", "", "F-Smith, Will   M-Lee, Ann ",
                  "000007",       "000008", "Quiet man"};
  Expected birth = person, death = person, burial = person;
  birth.type = "BIRTH", birth.date = "1 JAN 1900", birth.place = "Leeds";
  death.type = "DEATH", death.date = "2 FEB 1970";
  burial.type = "BURIAL", burial.place = "York";
  expect_records({birth, death, burial});
}

TEST_F(EventRecordBuilderTest, AChristeningStandsBetweenBirthAndDeath) {
  build({"0 @I1@ INDI", "1 DEAT", "1 CHR", "1 BIRT"});
  std::vector<std::string> got = records();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].substr(71, 12), "BIRTH       ");
  EXPECT_EQ(got[1].substr(71, 12), "CHRISTENING ");
  EXPECT_EQ(got[2].substr(71, 12), "DEATH       ");
}

TEST_F(EventRecordBuilderTest, RelativesHoldTheParentsFoundOrBlanks) {
  build({"0 @I1@ INDI", "1 NAME Ann /Lee/", "1 BIRT"});  // neither parent
  build({"0 @I2@ INDI", "1 NAME Bo /Lee/", "1 MOTH Mary /Lee/", "2 MNUM @I9@", "1 FAMC @F1@",
         "1 BIRT"});  // only a mother
  build({"0 @I3@ INDI", "1 BIRT", "1 FATH A Very Long Given Name /Longsurname/", "1 MOTH Maryanne /Leeson/"});
  expect_records({
      {"Lee, Ann ", "", "000001", "BIRTH", "", "", "", "", "", ""},
      {"Lee, Bo ", "", "000002", "BIRTH", "", "", "  M-Lee, Mary ", "", "000009", ""},
      {"", "", "000003", "BIRTH", "", "", "F-Longsurname, A Very Long Given Name   M-Leeson, M", "", "",
       ""},  // cut to 51
  });
}

TEST_F(EventRecordBuilderTest, DatesThatFitAreKeptWholeAndLongerOnesAreMadeToFit) {
  build({"0 @I1@ INDI", "1 BIRT", "2 DATE 11 FEB 1731/32", "1 CHR", "2 DATE 9 FEB 1657/58", "1 DEAT",
         "2 DATE 29 December 1812", "1 BURI", "2 DATE BET 1899 AND 1905"});
  build({"0 @F1@ FAM", "1 MARR", "2 DATE FROM 1900 TO 1910"});
  std::vector<std::string> got = records();
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0].substr(83, 15), "11 FEB 1731/32 ");  // 14 bytes: whole
  EXPECT_EQ(got[1].substr(83, 15), "9 FEB 1657/58  ");
  EXPECT_EQ(got[2].substr(83, 15), "29 DEC 1812    ");
  EXPECT_EQ(got[3].substr(83, 15), "(BET 1899 AND) ");
  EXPECT_EQ(got[4].substr(83, 15), "(FROM 1900 TO) ");
}

TEST_F(EventRecordBuilderTest, ABirthWithoutDateOrPlaceStillGivesItsRecord) {
  build({"0 @I5@ INDI", "1 NAME Eve", "1 SEX F", "1 BIRT"});
  expect_records({{", Eve", "F", "000005", "BIRTH", "", "", "", "", "", ""}});
}

TEST_F(EventRecordBuilderTest, AnIndividualWithoutEventsGivesItsPersonRecord) {
  build({"0 @I5@ INDI", "1 NAME Eve", "1 SEX F", "1 NOTE n", "1 FAMS @F1@", "1 FATH Adam", "2 FNUM @I1@", "1 CHRA",
         "2 DATE 1900", "1 BIRTH"});
  expect_records({{", Eve", "F", "000005", "PERSON", "", "", "F-, Adam  ", "000001", "", "n"}});
}

TEST_F(EventRecordBuilderTest, AFamilyGivesOneMarriageRecordForEveryCombinationOfSpouses) {
  // As pass 3 stores them: the header, the parent lines, the header again.
  build({"0 @F3@ FAM", "1 FATH John /Smith/", "2 FNUM @I1@", "1 MOTH Mary /Lee/", "2 MNUM @I2@", "0 @F3@ FAM",
         "1 HUSB @I1@", "1 WIFE @I2@", "1 MARR", "2 DATE 5 MAY 1920", "2 PLAC Hull", "1 NOTE Wed in June"});
  build({"0 @F4@ FAM", "1 MOTH Mary /Lee/", "2 MNUM @I2@", "0 @F4@ FAM", "1 WIFE @I2@"});
  build({"0 @F5@ FAM", "0 @F5@ FAM", "1 MARR", "2 PLAC Rome"});
  build({"0 @F6@ FAM", "1 FATH John /Smith/", "2 FNUM @I1@", "0 @F6@ FAM", "1 HUSB @I1@"});
  expect_records({
      {"Smith, John ", "M", "000001", "MARRIAGE", "5 MAY 1920", "Hull", "S-Lee, Mary ", "000002", "", "Wed in June"},
      {"Lee, Mary ", "F", "000002", "MARRIAGE", "", "", "", "", "", ""},
      {"", "F", "", "MARRIAGE", "", "Rome", "", "", "", ""},
      {"Smith, John ", "M", "000001", "MARRIAGE", "", "", "S-", "", "", ""},
  });
}

// Padding does not shorten a number, so the cut happens at the six-character field: 1234567
// becomes 123456, losing its last digit rather than its first.
TEST_F(EventRecordBuilderTest, SevenDigitNumbersKeepTheirFirstSix) {
  build({"0 @I1234567@ INDI", "1 BIRT", "1 FATH A", "2 FNUM @I7654321@"});
  std::vector<std::string> got = records();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].substr(65, 6), "123456");
  EXPECT_EQ(got[0].substr(189, 6), "765432");
}

TEST_F(EventRecordBuilderTest, EveryValueStartsEmptyForTheNextRecord) {
  // The first record leaves the birth context open and every value set.
  build({"0 @I1@ INDI", "1 NAME A /B/", "1 SEX M", "1 NOTE n", "1 FATH C", "2 FNUM @I3@", "1 MOTH D", "2 MNUM @I4@",
         "1 DEAT", "2 PLAC X", "1 BIRT"});
  build({"0 @I2@ INDI", "2 DATE 1900", "1 BIRT"});
  // An individual after a family: the family flag does not make its FATH the husband.
  build({"0 @F1@ FAM", "1 MARR"});
  build({"0 @I3@ INDI", "1 FATH E", "1 BIRT"});
  std::vector<std::string> got = records();
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[2], record_bytes({"", "", "000002", "BIRTH", "", "", "", "", "", ""}));
  EXPECT_EQ(got[4], record_bytes({"", "", "000003", "BIRTH", "", "", "F-, E  ", "", "", ""}));
}

// The count runs on over records of different individuals: the second build adds 2 and 3 to the 1
// of the first, one call for each record written.
TEST_F(EventRecordBuilderTest, TellsTheCountAfterEachRecordWritten) {
  build({"0 @I1@ INDI", "1 BIRT"});
  EXPECT_EQ(progress_.counts(), (std::vector<std::int64_t>{1}));
  EXPECT_EQ(progress_.last_expected, 12);
  build({"0 @I2@ INDI", "1 BIRT", "1 DEAT"});
  EXPECT_EQ(progress_.counts(), (std::vector<std::int64_t>{1, 2, 3}));
}

TEST_F(EventRecordBuilderTest, AFailedWriteNamesItsStep) {
  struct Case {
    std::vector<std::string> lines;
    Location at;
  };
  std::vector<Case> cases = {
      {{"0 @I1@ INDI", "1 BIRT"}, loc::kWriteBirthRecord}, {{"0 @I1@ INDI", "1 CHR"}, loc::kWriteChristeningRecord},
      {{"0 @I1@ INDI", "1 DEAT"}, loc::kWriteDeathRecord}, {{"0 @I1@ INDI", "1 BURI"}, loc::kWriteBurialRecord},
      {{"0 @F1@ FAM"}, loc::kWriteMarriageRecord},         {{"0 @I1@ INDI", "1 CHRA"}, loc::kWritePersonRecord},
  };
  fs_.set_fault([](FsOperation op, const std::string&) {
    return op == FsOperation::kWriteRecord ? error_code::kDiskFull : error_code::kNone;
  });
  for (const Case& c : cases) {
    EventRecordBuilder builder(data_, progress_);
    for (const std::string& line : c.lines) builder.scan_line(line);
    try {
      builder.write_records();
      ADD_FAILURE() << "no failure for " << c.lines.back();
    } catch (const ProgramError& e) {
      EXPECT_EQ(e.code, error_code::kDiskFull);
      EXPECT_EQ(e.location, c.at) << c.lines.back();
    }
  }
}

// The line scan, one case per row: the lines of a record and the value they leave.
struct ScanCase {
  const char* what;
  std::vector<std::string> lines;
  // A plain function pointer, which a lambda without captures converts to. FIELD spells out the
  // reference as return type; left to deduction, the lambda would return a copy and no longer
  // match.
  const std::string& (*value)(const RecordValues&);
  std::string expected;
};

// The value of the named field, for a row of the table.
#define FIELD(field) [](const RecordValues& v) -> const std::string& { return v.field; }

// GoogleTest finds this overload by the argument's namespace and prints the label of a case
// instead of the bytes of the struct.
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.what; }

// Every row runs as a test of its own with a new fixture, so no value is left over from the row
// before.
class LineScan : public EventRecordBuilderTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(LineScan, LeavesTheValue) {
  scan(GetParam().lines);
  // Read before write_records is called, so values still have their full length: "MALE" is
  // expected here although the record has one byte for the sex.
  EXPECT_EQ(GetParam().value(builder_.values()), GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineScan,
    ::testing::Values(
        ScanCase{"first date kept", {"1 BIRT", "2 DATE 1900", "2 DATE 1901"}, FIELD(birth.date), "1900"},
        ScanCase{"first date kept across a second event line",
                 {"1 DEAT", "2 DATE 1950", "1 DEAT", "2 DATE 1951"},
                 FIELD(death.date),
                 "1950"},
        // An event's context: opened by the first line of its kind, closed
        // by any level-1 line; its first date and place that are not empty.
        ScanCase{"place before date: date kept", {"1 BIRT", "2 PLAC Leeds", "2 DATE 1900"}, FIELD(birth.date), "1900"},
        ScanCase{
            "place before date: place kept", {"1 BIRT", "2 PLAC Leeds", "2 DATE 1900"}, FIELD(birth.place), "Leeds"},
        ScanCase{"first place kept", {"1 BURI", "2 PLAC A", "2 PLAC B"}, FIELD(burial.place), "A"},
        ScanCase{
            "first place that is not empty", {"1 BURI", "2 PLAC", "2 PLAC B", "2 PLAC C"}, FIELD(burial.place), "B"},
        ScanCase{"a second event line of the kind opens no context",
                 {"1 BURI", "2 PLAC A", "1 BURI", "2 PLAC B"},
                 FIELD(burial.place),
                 "A"},
        ScanCase{"a second birth's date is passed over", {"1 BIRT", "1 BIRT", "2 DATE 1901"}, FIELD(birth.date), ""},
        ScanCase{"a second birth still marks the birth", {"1 BIRT", "1 BIRT"}, FIELD(birth.word), "BIRTH"},
        // Tags are matched whole.
        ScanCase{"CHRA is no christening",
                 {"1 CHRA", "2 DATE 1801", "1 CHR", "2 DATE 1800"},
                 FIELD(christening.date),
                 "1800"},
        ScanCase{"BIRTH is no birth", {"1 BIRTH"}, FIELD(birth.word), ""},
        ScanCase{"DATED is no date", {"1 BIRT", "2 DATED 1801", "2 DATE 1800"}, FIELD(birth.date), "1800"},
        ScanCase{"PLACE is no place", {"1 BIRT", "2 PLACE X", "2 PLAC Y"}, FIELD(birth.place), "Y"},
        ScanCase{"NAMES is no name", {"1 NAMES X", "1 NAME A /B/"}, FIELD(name), "B, A "},
        ScanCase{"SEXE is no sex", {"1 SEX F", "1 SEXE M"}, FIELD(sex), "F"},
        ScanCase{"NOTES is no note", {"1 NOTE a", "1 NOTES b"}, FIELD(note), "a"},
        ScanCase{"MARRIED opens no marriage", {"0 @F1@ FAM", "1 MARRIED", "2 DATE 1920"}, FIELD(marriage.date), ""},
        ScanCase{
            "CHAN after an event keeps its date", {"1 BIRT", "1 CHAN", "2 DATE 3 MAR 2020"}, FIELD(birth.date), ""},
        ScanCase{"CHAN after a marriage keeps its date",
                 {"0 @F1@ FAM", "1 MARR", "2 DATE 1920", "1 CHAN", "2 DATE 2020"},
                 FIELD(marriage.date),
                 "1920"},
        ScanCase{"an OCCU between BIRT and its DATE", {"1 BIRT", "1 OCCU Smith", "2 DATE 1900"}, FIELD(birth.date), ""},
        ScanCase{"date under another tag belongs to no event",
                 {"1 MARR", "1 HUSB @I1@", "2 DATE 1920"},
                 FIELD(marriage.date),
                 ""},
        ScanCase{"a short level-1 line closes the context", {"1 DEAT", "1 X", "2 DATE 1950"}, FIELD(death.date), ""},
        ScanCase{"the next event's lines are its own", {"1 BIRT", "1 DEAT", "2 DATE 1950"}, FIELD(death.date), "1950"},
        ScanCase{
            "the next event's lines are not the first's", {"1 BIRT", "1 DEAT", "2 DATE 1950"}, FIELD(birth.date), ""},
        ScanCase{
            "a level-2 line keeps the context", {"1 DEAT", "2 CAUS x", "2 PLAC Leeds"}, FIELD(death.place), "Leeds"},
        ScanCase{"no context, no date", {"1 NAME A", "2 DATE 1900"}, FIELD(birth.date), ""},
        ScanCase{"last note wins", {"1 NOTE first", "1 NOTE second"}, FIELD(note), "second"},
        ScanCase{"first name wins", {"1 NAME A /B/", "1 NAME C /D/"}, FIELD(name), "B, A "},
        ScanCase{"an empty first name wins", {"1 NAME", "1 NAME C /D/"}, FIELD(name), ", "},
        // A shared note is read as a note.
        ScanCase{"SNOTE is a note", {"1 SNOTE shared"}, FIELD(note), "shared"},
        ScanCase{"a last SNOTE wins", {"1 NOTE a", "1 SNOTE b"}, FIELD(note), "b"},
        ScanCase{"a last NOTE wins over SNOTE", {"1 SNOTE b", "1 NOTE a"}, FIELD(note), "a"},
        ScanCase{"a bare SNOTE is an empty note", {"1 NOTE a", "1 SNOTE"}, FIELD(note), ""},
        ScanCase{"the tag exactly SNOTE", {"1 NOTE a", "1 SNOTES b"}, FIELD(note), "a"},
        ScanCase{"last sex wins", {"1 SEX F", "1 SEX MALE"}, FIELD(sex), "MALE"},
        ScanCase{"family number bare", {"0 @F12@ FAM"}, FIELD(number), "12"},
        ScanCase{"father of a family has no prefix", {"0 @F1@ FAM", "1 FATH Jo /Li/"}, FIELD(father), "Li, Jo "},
        ScanCase{"father without a record kind is not taken", {"1 FATH Jo /Li/"}, FIELD(father), ""},
        ScanCase{"second family's parent replaces the first",
                 {"0 @I1@ INDI", "1 MOTH A", "2 MNUM @I2@", "1 FAMC @F1@", "1 MOTH B", "2 MNUM @I3@", "1 FAMC @F2@"},
                 FIELD(mother),
                 "M-, B"},
        // Cuts that would be negative give empty texts.
        ScanCase{"bare NOTE", {"1 NOTE first", "1 NOTE"}, FIELD(note), ""},
        ScanCase{"bare SEX", {"1 SEX"}, FIELD(sex), ""},
        ScanCase{"short FNUM", {"2 FNUM"}, FIELD(father_number), "000000"},
        ScanCase{"short INDI header", {"@ INDI"}, FIELD(number), "000000"},
        ScanCase{"short FAM header", {"@ FAM"}, FIELD(number), ""},
        ScanCase{"bare NAME", {"1 NAME"}, FIELD(name), ", "},
        ScanCase{"bare DATE leaves the date open", {"1 BIRT", "2 DATE", "2 DATE 1900"}, FIELD(birth.date), "1900"},
        // Person numbers: the text between the "@" signs without its letters.
        ScanCase{"INDI number", {"0 @I12@ INDI"}, FIELD(number), "000012"},
        ScanCase{"INDI number after several letters", {"0 @IND12@ INDI"}, FIELD(number), "000012"},
        ScanCase{"INDI number without a letter", {"0 @12@ INDI"}, FIELD(number), "000012"},
        ScanCase{"FAM number after several letters", {"0 @FAM7@ FAM"}, FIELD(number), "7"},
        ScanCase{"MNUM number without a letter", {"2 MNUM @32@"}, FIELD(mother_number), "000032"}));

TEST(ReorderName, PutsTheSurnameFirstAndASuffixAfterTheGivenNames) {
  struct Case {
    std::string line, name;
  } cases[] = {
      {"1 NAME John /Smith/", "Smith, John "},
      {"1 NAME John/Smith/", "Smith, John"},
      {"1 NAME John", ", John"},
      {"1 NAME /Smith/", "Smith, "},
      {"1 NAME John /Smith", "Smith, John "},  // one "/" only
      {"1 NAME", ", "},
      // A suffix: the text after the second "/", without its leading blanks.
      {"1 NAME Andrew W. /Willis/ Jr.", "Willis, Andrew W. Jr."},
      {"1 NAME John/Smith/Jr", "Smith, John Jr"},
      {"1 FATH /Smith/ Jr.", "Smith, Jr."},
      {"1 MOTH A /B/C/D", "B, A CD"},
      {"1 NAME Ann /Lee/  III", "Lee, Ann III"},
  };
  for (const Case& c : cases) EXPECT_EQ(reorder_name(c.line), c.name) << c.line;
}

TEST(NumberTexts, PadAndCrossReferenceNumber) {
  EXPECT_EQ(pad_number(""), "000000");
  EXPECT_EQ(pad_number("7"), "000007");
  EXPECT_EQ(pad_number("1234567"), "1234567");
  struct Case {
    std::string_view xref, number;
  } cases[] = {{"@I12@", "12"},   {"@IND12@", "12"}, {"@12@", "12"}, {"I12", "12"},
               {"@I12A@", "12A"}, {"@", ""},         {"@@", ""},     {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(cross_reference_number(c.xref), c.number) << c.xref;
}

}  // namespace
}  // namespace lum::testing
