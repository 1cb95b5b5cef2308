#include "export/gedcom_writers.h"

#include <gtest/gtest.h>

#include "export/export_fixtures.h"
#include "support/memory_file_system.h"

namespace lum::testing {
namespace {

using Lines = std::vector<std::string>;

const std::string kBlankRelatives(51, ' ');

// A writer on an in-memory output file, with its current record.
class Writers : public ::testing::Test {
 protected:
  void SetUp() override { writer_.write_into(files_.open_output(1, "OUT.GED", Location{0})); }

  // Assigns into the same object that writer_ was given, so the next write call sees the new
  // fields without a new writer.
  void use(const EventFields& fields) { record_ = event_record(fields); }
  Lines lines() const { return split_lines(fs_.file("OUT.GED")); }

  MemoryFileSystem fs_;
  FileTable files_{fs_};
  Record record_;
  GedcomWriter writer_{files_, record_};
};

TEST(ToGedcomName, TurnsTheDataFileFormIntoTheGedcomForm) {
  struct Case {
    std::string_view name;
    std::string_view gedcom;
  };
  const Case cases[] = {
      {"Smith, John Henry", "John Henry/Smith/"},
      {"Smith,John", "John/Smith/"},
      {"Smith, John  Jr", "John/Smith/"},
      {"Smith,", "/Smith/"},
      {", John", "John//"},
      {"Smith , John", "John/Smith /"},
      {"John Smith", "John Smith"},
      {"", ""},
      {"  Smith", ""},                             // the given part ends at the first pair of blanks
      {"Smith,  John", "/Smith/"},                 // likewise right after the comma
      {"Smith, Anne, Mary", "Anne, Mary/Smith/"},  // only the first comma counts
      // Cut to the field's 45 characters first.
      {"Abcdefghijklmnopqrstuvwxyzabcdefghijklmn, Mary", "Mar/Abcdefghijklmnopqrstuvwxyzabcdefghijklmn/"},
  };
  std::string gedcom_name = "left over from before";
  for (const Case& c : cases) {
    Record record;
    record.set(event_field::kName, c.name);
    to_gedcom_name(record.get(event_field::kName), gedcom_name);
    EXPECT_EQ(gedcom_name, c.gedcom) << '"' << c.name << '"';
  }
}

TEST(ToGedcomName, KeepsASingleTrailingBlankOfAFullGivenPart) {
  // 44 characters and one blank: no pair of blanks to cut at.
  std::string name = "Smith," + std::string(36, 'x') + " y";
  std::string gedcom_name;
  to_gedcom_name(pad(name, 45), gedcom_name);
  // The one blank that padding adds counts as part of the given name, so it stands between "y" and
  // the slash.
  EXPECT_EQ(gedcom_name, std::string(36, 'x') + " y /Smith/");
}

// The one date rule of both exports.
TEST(DateForExport, WritesTheDateAsStoredAndAHebrewDateWithoutItsYearAsAPhrase) {
  struct Case {
    std::string date, written;
  } cases[] = {
      {pad("9 FEB 1657/58", 15), pad("9 FEB 1657/58", 15)},
      {pad("1/2/3", 15), pad("1/2/3", 15)},
      {"9 FEB 1657/58", "9 FEB 1657/58"},
      {pad("@#DHEBREW@ 5760", 15), pad("@#DHEBREW@ 5760", 15)},
      {"@#DHEBREW@ 29 T", "(@#DHEBREW@ 29 T)"},
      {pad("@#DHEBREW@ 5 T", 15), "(@#DHEBREW@ 5 T)"},
      {pad("@#DHEBREW@", 15), "(@#DHEBREW@)"},
      {pad("@#DJULIAN@ 5 J", 15), pad("@#DJULIAN@ 5 J", 15)},
  };
  std::string room;
  for (const Case& c : cases) EXPECT_EQ(date_for_export(c.date, room), c.written) << c.date;
}

TEST_F(Writers, ABirthRecordBecomesOneIndividual) {
  use({.name = "Smith, John", .sex = "M", .type = "BIRTH", .date = "12 JAN 1900", .place = "Boston"});
  writer_.write_event_individual("1 BIRT ");
  EXPECT_EQ(lines(), (Lines{"0 @I1@ INDI", "1 NAME John/Smith/", "1 SEX M", "1 BIRT ", "2 DATE 12 JAN 1900    ",
                            "2 PLAC Boston" + std::string(34, ' ')}));
  EXPECT_EQ(writer_.individual_number(), 1) << "the driver advances the number";
}

TEST_F(Writers, DateAndPlaceAreLeftOutOrWrittenAsStoredAtFullWidth) {
  struct Case {
    std::string_view date;
    std::string_view place;
    Lines expected;
  };
  const Case cases[] = {
      {"1700/01", "York", {"2 DATE " + pad("1700/01", 15), "2 PLAC " + pad("York", 40)}},
      {"/1700", "York", {"2 DATE " + pad("/1700", 15), "2 PLAC " + pad("York", 40)}},
      {"@#DHEBREW@ 29 T", "", {"2 DATE (@#DHEBREW@ 29 T)"}},
      {"   1700", "York", {"2 PLAC " + pad("York", 40)}},
      {"  1700", "", {"2 DATE " + pad("  1700", 15)}},
      {"1700", " York", {"2 DATE " + pad("1700", 15)}},
      {"", "", {}},
  };
  for (const Case& c : cases) {
    fs_.contents("OUT.GED").clear();
    use({.name = "Smith, John", .sex = "M", .date = c.date, .place = c.place});
    writer_.write_event_individual("1 DEAT ");
    Lines all = lines();
    ASSERT_GE(all.size(), 4u);
    EXPECT_EQ(Lines(all.begin() + 4, all.end()), c.expected) << '"' << c.date << "\" \"" << c.place << '"';
  }
}

// The first of the two fields that holds text opens the note, and the other can only continue it.
// With Relatives blank, "Farmer" therefore becomes a NOTE line of its own and not a CONT line.
// Relatives with two leading blanks, as when a mother stands there without a father, still counts
// as text.
TEST_F(Writers, NotesComeFromRelativesAndNote) {
  struct Case {
    std::string_view relatives;
    std::string_view note;
    Lines expected;
  };
  const std::string parents = "F-Smith, John  M-Jones, Mary";
  const Case cases[] = {
      {"", "", {}},
      {parents, "", {"1 NOTE " + pad(parents, 51)}},
      {"", "Farmer", {"1 NOTE " + pad("Farmer", 49)}},
      {parents, "Farmer", {"1 NOTE " + pad(parents, 51), "2 CONT " + pad("Farmer", 49)}},
      {"  M-Jones, Mary", "", {"1 NOTE " + pad("  M-Jones, Mary", 51)}},
      {"   x", "   y", {}},  // three leading blanks count as no text
      {"   x", "  y", {"1 NOTE " + pad("  y", 49)}},
  };
  for (const Case& c : cases) {
    fs_.contents("OUT.GED").clear();
    use({.name = "Smith, John", .sex = "M", .relatives = c.relatives, .note = c.note});
    writer_.write_event_individual("1 BURI ");
    Lines all = lines();
    ASSERT_GE(all.size(), 4u);
    EXPECT_EQ(Lines(all.begin() + 4, all.end()), c.expected) << '"' << c.relatives << "\" \"" << c.note << '"';
  }
}

// The character is copied without a check or a change of case, so a blank gives a line that ends
// in two blanks.
TEST_F(Writers, TheSexLineCarriesTheStoredCharacter) {
  for (std::string_view sex : {"M", "m", "F", "f", " ", "X"}) {
    fs_.contents("OUT.GED").clear();
    use({.name = "Smith, John", .sex = sex});
    writer_.write_event_individual("1 CHR ");
    EXPECT_EQ(lines().at(2), "1 SEX " + std::string(sex)) << sex;
  }
}

// The starting values are chosen so that the next numbers, 32768 and 4000000001, no longer fit
// signed 16-bit and 32-bit integers.
TEST_F(Writers, NumberTextsAreTheDigitsOf64BitNumbers) {
  writer_.start_numbers(32767, 4'000'000'000);
  writer_.next_individual_number();
  writer_.next_family_number();
  EXPECT_EQ(writer_.individual_number_text(), "32768");
  EXPECT_EQ(writer_.family_number_text(), "4000000001");
  use({.name = "Smith, John", .sex = "M", .relatives = "S-Jones, Mary"});
  writer_.write_marriage();
  Lines all = lines();
  EXPECT_EQ(all.front(), "0 @I32768@ INDI");
  EXPECT_EQ(all.at(3), "1 FAMS @F4000000001@");
  // The couple used up 32768 and 32769, which leaves 32770 as the next free number.
  EXPECT_EQ(writer_.individual_number(), 32770);
}

TEST_F(Writers, AMarriageWithASpouseBecomesTwoIndividualsAndAFamily) {
  writer_.start_numbers(7, 3);
  use({.name = "Smith, John",
       .sex = "M",
       .type = "MARRIAGE",
       .date = "3 MAY 1925",
       .place = "Salem",
       .relatives = "S-Jones, Mary"});
  writer_.write_marriage();
  const std::string note = "1 NOTE " + pad("S-Jones, Mary", 51);
  EXPECT_EQ(lines(),
            (Lines{"0 @I7@ INDI", "1 NAME John/Smith/", "1 SEX M", "1 FAMS @F3@", note, "0 @I8@ INDI",
                   "1 NAME Mary/Jones/", "1 SEX F", "1 FAMS @F3@", note, "0 @F3@ FAM", "1 HUSB @I7@", "1 WIFE @I8@",
                   "1 MARR ", "2 DATE " + pad("3 MAY 1925", 15), "2 PLAC " + pad("Salem", 40)}));
  EXPECT_EQ(writer_.individual_number(), 9);
  EXPECT_EQ(writer_.family_number(), 3) << "the driver advances the family number";
}

TEST_F(Writers, MarriageRolesFollowTheRecordsSexElseItsRelatives) {
  struct Case {
    std::string_view sex;
    std::string_view relatives;
    Lines expected;  // the SEX lines, then the family's HUSB and WIFE lines
    std::int64_t next_individual;
  };
  const Case cases[] = {
      {"M", "S-Jones, Mary", {"1 SEX M", "1 SEX F", "1 HUSB @I7@", "1 WIFE @I8@"}, 9},
      {"m", "S-Jones, Mary", {"1 SEX m", "1 SEX F", "1 HUSB @I7@", "1 WIFE @I8@"}, 9},
      {"F", "S-Jones, Mary", {"1 SEX F", "1 SEX M", "1 HUSB @I8@", "1 WIFE @I7@"}, 9},
      {"f", "S-Jones, Mary", {"1 SEX f", "1 SEX M", "1 HUSB @I8@", "1 WIFE @I7@"}, 9},
      // Another sex: "S-" begins the husband's record, as the import writes it.
      {" ", "S-Jones, Mary", {"1 SEX  ", "1 HUSB @I7@", "1 WIFE @I8@"}, 9},
      {"X", "S-Jones, Mary", {"1 SEX X", "1 HUSB @I7@", "1 WIFE @I8@"}, 9},
      {"U", "S-", {"1 SEX U", "1 HUSB @I7@"}, 8},
      {"?", "", {"1 SEX ?", "1 WIFE @I7@"}, 8},
      {"X", "XYJones, Mary", {"1 SEX X", "1 HUSB @I8@", "1 WIFE @I7@"}, 9},
      {"M", "S-", {"1 SEX M", "1 HUSB @I7@"}, 8},
      {"F", "", {"1 SEX F", "1 WIFE @I7@"}, 8},
      {"m", "XY", {"1 SEX m", "1 HUSB @I7@"}, 8},
      // Whatever the first two characters, the rest names the spouse.
      {"M", "XYJones, Mary", {"1 SEX M", "1 SEX F", "1 HUSB @I7@", "1 WIFE @I8@"}, 9},
  };
  for (const Case& c : cases) {
    fs_.contents("OUT.GED").clear();
    writer_.start_numbers(7, 3);
    use({.name = "Smith, John", .sex = c.sex, .type = "MARRIAGE", .relatives = c.relatives});
    writer_.write_marriage();
    Lines picked;
    for (const std::string& line : lines()) {
      if (line.starts_with("1 SEX") || line.starts_with("1 HUSB") || line.starts_with("1 WIFE")) {
        picked.push_back(line);
      }
    }
    EXPECT_EQ(picked, c.expected) << "Sex \"" << c.sex << "\", Relatives \"" << c.relatives << '"';
    EXPECT_EQ(lines().back(), "1 MARR ") << c.sex;
    EXPECT_EQ(writer_.individual_number(), c.next_individual) << c.sex;
  }
}

TEST_F(Writers, AMarriageWithoutSpouseGivesOneIndividual) {
  writer_.start_numbers(7, 3);
  use({.name = "Jones, Mary", .sex = "F", .type = "MARRIAGE", .date = "1925", .note = "Eloped"});
  writer_.write_marriage();
  EXPECT_EQ(lines(),
            (Lines{"0 @I7@ INDI", "1 NAME Mary/Jones/", "1 SEX F", "1 FAMS @F3@", "1 NOTE " + pad("Eloped", 49),
                   "0 @F3@ FAM", "1 WIFE @I7@", "1 MARR ", "2 DATE " + pad("1925", 15)}));
}

TEST_F(Writers, ASpouseNameLongerThanTheNameFieldIsCutBeforeItsConversion) {
  const std::string spouse = "Featherstonehaugh-Wolfeschlegel, Mary Elizabeth";  // 47 characters
  writer_.start_numbers(7, 3);
  use({.name = "Smith, John", .sex = "M", .relatives = "S-" + spouse, .note = "Second marriage"});
  writer_.write_marriage();
  // Relatives and Note both hold text, so each individual takes six lines and the spouse starts at
  // index 6.
  Lines all = lines();
  ASSERT_GE(all.size(), 9u);
  EXPECT_EQ(all.at(6), "0 @I8@ INDI");
  EXPECT_EQ(all.at(7), "1 NAME Mary Elizabe/Featherstonehaugh-Wolfeschlegel/");
  EXPECT_EQ(all.at(10), "1 NOTE " + pad("S-" + spouse, 51)) << "the note keeps the whole name";
  EXPECT_EQ(all.at(11), "2 CONT " + pad("Second marriage", 49));
  // The spouse's name is put into the shared record's Name field for its conversion. After a
  // marriage with a spouse, the record no longer holds the first person's name.
  EXPECT_EQ(record_.get(event_field::kName), spouse.substr(0, 45));
}

TEST_F(Writers, TheSpousesNameIsNotCutInsideAUtf8Character) {
  // 44 bytes, then a 2-byte character across the Name field's end at 45.
  const std::string spouse =
      "Wolfeschlegelsteinhausen, Anna Maria Luise J"
      "\xC3\xB3zefa";
  writer_.start_numbers(7, 3);
  use({.name = "Smith, John", .sex = "M", .relatives = "S-" + spouse});
  writer_.write_marriage();
  EXPECT_EQ(record_.get(event_field::kName), spouse.substr(0, 44) + " ");
  Lines all = lines();
  ASSERT_GE(all.size(), 7u);
  EXPECT_EQ(all.at(5), "0 @I8@ INDI");
  EXPECT_EQ(all.at(6), "1 NAME Anna Maria Luise J /Wolfeschlegelsteinhausen/");
}

// Both names are converted within one call, so slashes or text left from "John/Smith/" would turn
// up in the spouse's line.
TEST_F(Writers, ANameWithoutCommaAfterOneWithGetsNoSlashes) {
  use({.name = "Smith, John", .sex = "M", .relatives = "S-Mary Jones"});
  writer_.write_marriage();
  EXPECT_EQ(lines().at(1), "1 NAME John/Smith/");
  EXPECT_EQ(lines().at(6), "1 NAME Mary Jones");
}

// A line break inside a field would split the GEDCOM line written from it. Each such byte is
// replaced by exactly one blank, so no later field shifts. The bytes 0x0E and 0x8D lie close to a
// carriage return in value or bits and must stay.
TEST(BlankLineBreaks, TurnsCrLfAndNulAnywhereIntoBlanksAndNothingElse) {
  for (std::size_t at = 0; at < kRecordLength; ++at) {
    for (char byte : {'\r', '\n', '\0', '\t', '\x0E', '\x8D', 'x'}) {
      Record record = event_record({.name = "Smith, John", .note = "Farmer"});
      record.data()[at] = byte;
      // Copied after the byte is planted, so the comparison covers the other bytes of the record
      // as well.
      const std::string before(record.data(), kRecordLength);
      blank_line_breaks(record);
      std::string expected = before;
      if (byte == '\r' || byte == '\n' || byte == '\0') expected[at] = ' ';
      ASSERT_EQ(std::string(record.data(), kRecordLength), expected) << "byte " << int(byte) << " at " << at;
    }
  }
}

}  // namespace
}  // namespace lum::testing
