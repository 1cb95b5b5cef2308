// What the import does with the text of files that other programs write:
// note records, runs of blanks in a line's head and before a value, UTF-16,
// individuals without events and children of several families,
// the character sets a header names, UTF-8 characters longer than the room
// left in a field, and person numbers that would collide.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datafile/record.h"
#include "support/command_output.h"
#include "support/harness.h"
#include "support/real_gedcom_files.h"

namespace lum::testing {
namespace {

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

struct Imported {
  bool completed = false;
  std::string data;        // the data file
  std::string names_row;   // row 7 at the end: the names found
  std::string name_index;  // NAME.TMP, when the import is stopped where pass 3 begins
  std::string family_index;

  // Event record n, counted from 1 after the header.
  std::string field(int n, Field field) const {
    const std::size_t at = kRecordLength * static_cast<std::size_t>(n) + field.offset;
    return at + field.width <= data.size() ? data.substr(at, field.width) : "(no record " + std::to_string(n) + ")";
  }
  std::size_t records() const { return data.size() / kRecordLength - 1; }
};

// Menu choice 1 with the GEDCOM file "family" and the data file "out".
Imported import_of(std::string_view gedcom) {
  Imported result;
  Harness h(Harness::Storage::kMemory);
  h.write_file("family.ged", gedcom);
  h.any_key().keys("1").type("family").type("out");
  h.run();
  result.completed = h.text(12, 29, 21) == "Successful Completion";
  result.data = h.read_file("out.DAT");
  result.names_row = h.text(7, 1, 80);
  return result;
}

Imported index_files_of(std::string_view gedcom) {
  Imported result;
  Harness h(Harness::Storage::kMemory);
  h.write_file("family.ged", gedcom);
  h.any_key().keys("1").type("family").type("out").key_when_shown(27, "Creating out.DAT file");
  h.run();
  result.name_index = h.read_file("NAME.TMP");
  result.family_index = h.read_file("FAM.TMP");
  return result;
}

std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

constexpr Field kNote = event_field::kNote;
constexpr Field kName = event_field::kName;
constexpr Field kPlace = event_field::kEventPlace;

// ---------------------------------------------------------------------------
// Note records

TEST(ImportNoteRecords, APointerGivesTheTextOfItsNoteRecord) {
  const std::string long_text = std::string(48, 'x') + "\xC3\xA9" + "tail";  // é across the field's end
  Imported got = import_of(joined({
      "0 HEAD",
      "0 @N1@ NOTE First line",
      "1 CONC  and more",
      "1 CONT second line",
      "1 SOUR @S1@",  // other lines of the record are not its text
      "2 CONT not this either",
      "1 CONC ",
      "1 CONC end",
      "0 @I1@ INDI",
      "1 NAME Anne /Found/",
      "1 BIRT",
      "1 NOTE @N1@",
      "0 @I2@ INDI",
      "1 BIRT",
      "1 NOTE @N404@",  // no such record
      "0 @I3@ INDI",
      "1 BIRT",
      "1 NOTE @N2@",  // a record after the individuals
      "0 @I4@ INDI",
      "1 BIRT",
      "1 NOTE @N1@",
      "1 NOTE Plain text",  // the last NOTE line wins
      "0 @I5@ INDI",
      "1 BIRT",
      "1 NOTE Plain text",
      "1 NOTE @N3@",
      "0 @I6@ INDI",
      "1 BIRT",
      "1 NOTE @N 1@",  // a blank: no pointer
      "0 @I7@ INDI",
      "1 BIRT",
      "1 NOTE @@",  // too short
      "0 @I8@ INDI",
      "1 BIRT",
      "1 NOTE @N4@",  // stands after the trailer
      "0 @F1@ FAM",
      "1 NOTE @N5@",
      "0 @N2@ NOTE",
      "1 CONT begins without a blank",
      "1 CONC ; joined",
      "0 @N1@ NOTE A second record of the same name is not used",
      "0 @N3@ NOTE " + long_text,
      "0 @N5@ NOTE Family note",
      "1 CONT",
      "1 CONT end",
      "0 TRLR",
      "0 @N4@ NOTE After the trailer",
  }));
  ASSERT_TRUE(got.completed);
  ASSERT_EQ(got.records(), 9u);
  const std::string expected[] = {
      "First line and more second lineend",
      "",
      "begins without a blank; joined",
      "Plain text",
      long_text.substr(0, 48),
      "@N 1@",
      "@@",
      "",
      "Family note  end",
  };
  for (int n = 1; n <= 9; ++n) {
    EXPECT_EQ(got.field(n, kNote), padded(expected[n - 1], kNote.width)) << "record " << n;
  }
}

TEST(ImportNoteRecords, ALongNoteRecordIsCutToTheFieldLikeAnyNote) {
  std::vector<std::string> lines = {"0 HEAD", "0 @I1@ INDI", "1 BIRT", "1 NOTE @N1@", "0 @N1@ NOTE start"};
  for (int i = 0; i < 2000; ++i) lines.push_back("1 CONT " + std::string(200, static_cast<char>('a' + i % 26)));
  lines.push_back("0 TRLR");
  Imported got = import_of(joined(lines));
  ASSERT_TRUE(got.completed);
  EXPECT_EQ(got.field(1, kNote), "start " + std::string(43, 'a'));
}

// ---------------------------------------------------------------------------
// Runs of blanks in a line's head

const std::vector<std::string> kBlankRuns = {
    "0   HEAD",
    "0  @I1@   INDI",
    "1   NAME Edward /Wettin/",
    "1\tSEX M",
    "1  BIRT",
    "2 \t DATE 9 NOV 1841",
    "2   PLAC   London",
    "1 NOTE  two  blanks",
    "0 @I2@\tINDI",
    "1 NAME Alexandra /Glücksburg/",
    "1    DEAT",
    "0\t@F1@ \t FAM",
    "1  HUSB @I1@",
    "1 WIFE @I2@",
    "1   MARR",
    "2   DATE 10 MAR 1863",
    "0 @N1 @  NOTE",  // no cross-reference: only the level's run counts
    "0     TRLR",
};

TEST(ImportBlankRuns, TheIndexFilesHoldTheLinesWithSingleBlanks) {
  Imported got = index_files_of(joined(kBlankRuns));
  EXPECT_EQ(got.name_index, joined({"@I1@", "1 NAME Edward /Wettin/", "@I2@", "1 NAME Alexandra /Glücksburg/"}));
  EXPECT_EQ(got.family_index,
            joined({"@F1@", "1 FATH Edward /Wettin/", "@I1@", "1 MOTH Alexandra /Glücksburg/", "@I2@", "0 TRLR"}));
}

TEST(ImportBlankRuns, EventsNamesAndPlacesAreFound) {
  Imported got = import_of(joined(kBlankRuns));
  ASSERT_TRUE(got.completed);
  ASSERT_EQ(got.records(), 3u);
  EXPECT_EQ(got.field(1, event_field::kName), padded("Wettin, Edward", 45));
  EXPECT_EQ(got.field(1, event_field::kSex), "M");
  EXPECT_EQ(got.field(1, event_field::kPersonNumber), "000001");
  EXPECT_EQ(got.field(1, event_field::kEventType), padded("BIRTH", 12));
  EXPECT_EQ(got.field(1, event_field::kEventDate), padded("9 NOV 1841", 15));
  EXPECT_EQ(got.field(1, event_field::kEventPlace), padded("London", 40));
  EXPECT_EQ(got.field(1, kNote), padded("two  blanks", 49));  // blanks inside the value stay
  EXPECT_EQ(got.field(2, event_field::kEventType), padded("DEATH", 12));
  EXPECT_EQ(got.field(2, event_field::kName), padded("Glücksburg, Alexandra", 45));
  EXPECT_EQ(got.field(3, event_field::kEventType), padded("MARRIAGE", 12));
  EXPECT_EQ(got.field(3, event_field::kName), padded("Wettin, Edward", 45));
  EXPECT_EQ(got.field(3, event_field::kRelatives), padded("S-Glücksburg, Alexandra", 51));
  EXPECT_EQ(got.field(3, event_field::kEventDate), padded("10 MAR 1863", 15));
}

// ---------------------------------------------------------------------------
// Deep lines that end as a family's header

// Lines of level 2 and 3 that read as a family's header once their blanks
// are single and an ANSEL mark at the end is dropped: the later passes must
// not pass them over as deep lines that cannot matter. Among them, deep
// lines with tags that matter at level 1 must change nothing.
const std::vector<std::string> kDeepFamilyHeaders = {
    "0 HEAD",      "1 CHAR ANSEL",
    "0 @I1@ INDI", "1 NAME Adam /Smith/",
    "1 SEX M",     "1 BIRT",
    "2 DATE 1800", "3 HUSB @I2@",
    "0 @I2@ INDI", "1 NAME Eve /Jones/",
    "1 SEX F",     "0 @F1@ FAM",
    "1 HUSB @I1@", "2 @F2@   FAM",
    "1 WIFE @I2@", "3 @F3@ FAM\xE2",
    "2 SOUR @S1@", "1 HUSB @I1@",
    "1 MARR",      "3 DATE 1849",
    "2 DATE 1850", "0 TRLR",
};

TEST(ImportDeepLines, ThoseEndingAsAFamilysHeaderOpenAFamilyInBothLaterPasses) {
  EXPECT_EQ(index_files_of(joined(kDeepFamilyHeaders)).family_index,
            joined({"@F1@", "1 FATH Adam /Smith/", "@I1@", "@F2@", "1 MOTH Eve /Jones/", "@I2@", "@F3@",
                    "1 FATH Adam /Smith/", "@I1@", "0 TRLR"}));
  Imported got = import_of(joined(kDeepFamilyHeaders));
  ASSERT_TRUE(got.completed);
  ASSERT_EQ(got.records(), 5u);
  EXPECT_EQ(got.field(1, event_field::kEventType), padded("BIRTH", 12));
  EXPECT_EQ(got.field(1, event_field::kRelatives), std::string(51, ' '));
  EXPECT_EQ(got.field(2, event_field::kEventType), padded("PERSON", 12));
  const std::vector<std::pair<std::string, std::string>> marriages = {
      {"Smith, Adam", ""}, {"Jones, Eve", ""}, {"Smith, Adam", "1850"}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(got.field(k + 3, event_field::kEventType), padded("MARRIAGE", 12)) << k;
    EXPECT_EQ(got.field(k + 3, event_field::kName), padded(marriages[k].first, 45)) << k;
    EXPECT_EQ(got.field(k + 3, event_field::kEventDate), padded(marriages[k].second, 15)) << k;
  }
}

// ---------------------------------------------------------------------------
// UTF-16

// The UTF-8 text as UTF-16, behind its byte-order mark unless told.
std::string utf16_of(std::string_view utf8, bool big_endian, bool mark = true) {
  std::string out;
  auto put = [&](unsigned unit) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out += big_endian ? std::string{high, low} : std::string{low, high};
  };
  if (mark) put(0xFEFF);
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    unsigned code_point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k)
      code_point = code_point << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += length;
    if (code_point >= 0x10000) {
      put(0xD800 + ((code_point - 0x10000) >> 10));
      put(0xDC00 + ((code_point - 0x10000) & 0x3FF));
    } else {
      put(code_point);
    }
  }
  return out;
}

const std::vector<std::string> kWorldNames = {
    "0 HEAD",      "1 CHAR UNICODE",     "0 @I1@ INDI", "1 NAME José /Marín/",
    "1 BIRT",      "2 DATE 1 JAN 1900",  "2 PLAC Łódź", "1 NOTE Родился в 1900 году 😀",
    "0 @I2@ INDI", "1 NAME 花子 /山田/", "1 DEAT",      "0 @F1@ FAM",
    "1 HUSB @I1@", "1 WIFE @I2@",        "0 TRLR",
};

TEST(ImportUtf16, BothByteOrdersWithOrWithoutAMarkImportAsTheirUtf8Text) {
  const std::string utf8 = joined(kWorldNames);
  Imported plain = import_of(utf8);
  ASSERT_TRUE(plain.completed);
  ASSERT_EQ(plain.records(), 3u);
  EXPECT_EQ(plain.field(1, event_field::kName), padded("Marín, José", 45));
  EXPECT_EQ(plain.field(1, event_field::kEventPlace), padded("Łódź", 40));
  EXPECT_EQ(plain.field(1, kNote), padded("Родился в 1900 году 😀", 49));
  EXPECT_EQ(plain.field(2, event_field::kName), padded("山田, 花子", 45));
  EXPECT_EQ(plain.field(3, event_field::kRelatives), padded("S-山田, 花子", 51));
  for (bool big : {false, true}) {
    for (bool mark : {true, false}) {
      const std::string what = std::string(big ? "big-endian" : "little-endian") + (mark ? "" : " without a mark");
      Imported wide = import_of(utf16_of(utf8, big, mark));
      EXPECT_TRUE(wide.completed) << what;
      EXPECT_EQ(wide.data, plain.data) << what;
    }
  }
}

// ---------------------------------------------------------------------------
// What a record's lines say, its record holds

// One record's lines between a header and the trailer, and one field of its
// first event record.
struct RecordCase {
  const char* what;
  std::vector<std::string> lines;
  Field field;
  std::string value;
};

TEST(ImportRecordLines, EachEventTakesTheDateAndPlaceOfItsOwnLines) {
  constexpr Field kDate = event_field::kEventDate;
  const RecordCase cases[] = {
      {"blanks before a date", {"0 @I1@ INDI", "1 BIRT", "2 DATE   1 JAN 1800"}, kDate, "1 JAN 1800"},
      {"a dual year that fits", {"0 @I1@ INDI", "1 BIRT", "2 DATE 9 FEB 1657/58"}, kDate, "9 FEB 1657/58"},
      {"a long date made a phrase", {"0 @I1@ INDI", "1 BIRT", "2 DATE BET 1899 AND 1905"}, kDate, "(BET 1899 AND)"},
      {"a long marriage date", {"0 @F1@ FAM", "1 MARR", "2 DATE 29 December 1812"}, kDate, "29 DEC 1812"},
      {"a tab before a place", {"0 @I1@ INDI", "1 BIRT", "2 PLAC\tLeeds"}, kPlace, "Leeds"},
      {"blanks before a given name", {"0 @I1@ INDI", "1 NAME   Ann /Lee/", "1 BIRT"}, kName, "Lee, Ann "},
      {"CONC keeps its blanks", {"0 @I1@ INDI", "1 BIRT", "1 NOTE @N1@", "0 @N1@ NOTE a", "1 CONC   b"}, kNote, "a  b"},
      {"CHAN after the event", {"0 @I1@ INDI", "1 DEAT Y", "1 CHAN", "2 DATE 11 JAN 2001"}, kDate, ""},
      {"CHAN after a marriage", {"0 @F1@ FAM", "1 MARR", "2 DATE 1920", "1 CHAN", "2 DATE 2020"}, kDate, "1920"},
      {"the place before the date: the date", {"0 @I1@ INDI", "1 BIRT", "2 PLAC Leeds", "2 DATE 1900"}, kDate, "1900"},
      {"the place before the date: the place",
       {"0 @I1@ INDI", "1 BIRT", "2 PLAC Leeds", "2 DATE 1900"},
       kPlace,
       "Leeds"},
      {"a second BIRT: its date", {"0 @I1@ INDI", "1 BIRT", "2 DATE 1900", "1 BIRT", "2 DATE 1901"}, kDate, "1900"},
      {"a second BIRT: its place", {"0 @I1@ INDI", "1 BIRT", "1 BIRT", "2 PLAC York"}, kPlace, ""},
      {"an OCCU between BIRT and its DATE", {"0 @I1@ INDI", "1 BIRT", "1 OCCU Miller", "2 DATE 1900"}, kDate, ""},
      {"the first NAME", {"0 @I1@ INDI", "1 NAME Ann /Lee/", "1 NAME Ann /Married/", "1 BIRT"}, kName, "Lee, Ann "},
      {"SNOTE as NOTE", {"0 @I1@ INDI", "1 BIRT", "1 SNOTE shared text"}, kNote, "shared text"},
      {"an SNOTE pointer to an SNOTE record",
       {"0 @I1@ INDI", "1 BIRT", "1 SNOTE @N1@", "0 @N1@ SNOTE Shared", "1 CONT text"},
       kNote,
       "Shared text"},
      {"an SNOTE pointer to a NOTE record",
       {"0 @I1@ INDI", "1 BIRT", "1 SNOTE @N1@", "0 @N1@ NOTE Plain"},
       kNote,
       "Plain"},
      {"a NOTE pointer to an SNOTE record",
       {"0 @I1@ INDI", "1 BIRT", "1 NOTE @N1@", "0 @N1@ SNOTE Shared"},
       kNote,
       "Shared"},
      {"the first record wins",
       {"0 @I1@ INDI", "1 BIRT", "1 NOTE @N1@", "0 @N1@ SNOTE First", "0 @N1@ NOTE Second"},
       kNote,
       "First"},
      {"the last NOTE or SNOTE line", {"0 @I1@ INDI", "1 BIRT", "1 SNOTE a", "1 NOTE b", "1 SNOTE c"}, kNote, "c"},
      // A note's whole text: its own CONC and CONT lines, a CONC keeping the
      // blanks that ended the line it continues.
      {"a NOTE's CONC after a blank", {"0 @I1@ INDI", "1 BIRT", "1 NOTE The ", "2 CONC first"}, kNote, "The first"},
      {"a NOTE's CONT", {"0 @I1@ INDI", "1 BIRT", "1 NOTE One", "2 CONT two", "2 CONC s"}, kNote, "One twos"},
      {"a NOTE's text on its CONC and CONT lines only",
       {"0 @I1@ INDI", "1 BIRT", "1 NOTE ", "2 CONT Text", "2 CONC  here"},
       kNote,
       "Text here"},
      {"an SNOTE's CONC", {"0 @I1@ INDI", "1 BIRT", "1 SNOTE a ", "2 CONC b"}, kNote, "a b"},
      {"a note record's CONC after a blank",
       {"0 @I1@ INDI", "1 BIRT", "1 NOTE @N1@", "0 @N1@ NOTE The \t", "1 CONC first"},
       kNote,
       "The \tfirst"},
      {"a CONC under another level-1 line", {"0 @I1@ INDI", "1 BIRT", "1 NOTE a", "1 OCCU x", "2 CONC b"}, kNote, "a"},
      {"a pointer's CONC", {"0 @I1@ INDI", "1 BIRT", "1 NOTE @N1@", "2 CONC x", "0 @N1@ NOTE rec"}, kNote, "rec"},
      {"a long note cut to its field",
       {"0 @I1@ INDI", "1 BIRT", "1 NOTE 0123456789", "2 CONC 0123456789", "2 CONC 0123456789", "2 CONC 0123456789",
        "2 CONC 0123456789", "2 CONC 0123456789"},
       kNote,
       "0123456789012345678901234567890123456789012345678"},
  };
  for (const RecordCase& c : cases) {
    std::vector<std::string> lines = {"0 HEAD"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    lines.push_back("0 TRLR");
    Imported got = import_of(joined(lines));
    ASSERT_TRUE(got.completed) << c.what;
    EXPECT_EQ(got.field(1, c.field), padded(c.value, c.field.width)) << c.what;
  }
}

// ---------------------------------------------------------------------------
// Every person in

TEST(ImportPeople, EveryIndividualHasARecordAndEveryChildItsParents) {
  const std::vector<std::string> lines = {
      "0 HEAD",
      "0 @I1@ INDI",
      "1 NAME Adam /Smith/",
      "1 SEX M",
      "1 FAMS @F1@",  // only a spouse
      "0 @I2@ INDI",
      "1 NAME Eve /Jones/",
      "1 SEX F",
      "1 FAMS @F1@",
      "1 FAMC @F0@",  // a spouse with a father
      "0 @I3@ INDI",
      "1 NAME Cain /Smith/",
      "1 CHRA",
      "2 DATE 1 JAN 1800",
      "1 CHR",
      "2 DATE 2 FEB 1800",
      "1 FAMC @F1@",
      "0 @I4@ INDI",
      "1 NAME Old /Jones/ Sr.",
      "1 SEX M",
      "1 FAMS @F0@",
      "0 @F0@ FAM",
      "1 HUSB @I4@",
      "0 @F1@ FAM",
      "1 HUSB @I1@",
      "1 WIFE @I2@",
      "0 @F2@ FAM",
      "1 HUSB @I4@",
      "1 HUSB @I1@",
      "1 WIFE @I2@",  // the last husband, and the wife kept
      "0 TRLR",
  };
  Harness h(Harness::Storage::kMemory);
  h.write_file("family.ged", joined(lines));
  h.any_key().keys("1").type("family").type("out");
  h.then([&] { EXPECT_EQ(h.text(9, 40, 26), " 7  of  7  Records Written"); });
  h.run();
  Imported got;
  got.data = h.read_file("out.DAT");
  ASSERT_EQ(got.records(), 7u);
  constexpr Field kType = event_field::kEventType;
  constexpr Field kRelatives = event_field::kRelatives;
  const struct {
    std::string type, name, relatives, date;
  } expected[] = {
      {"PERSON", "Smith, Adam ", "", ""},
      {"PERSON", "Jones, Eve ", "F-Jones, Old Sr.", ""},
      {"CHRISTENING", "Smith, Cain ", "F-Smith, Adam   M-Jones, Eve ", "2 FEB 1800"},
      {"PERSON", "Jones, Old Sr.", "", ""},
      {"MARRIAGE", "Jones, Old Sr.", "S-", ""},
      {"MARRIAGE", "Smith, Adam ", "S-Jones, Eve ", ""},
      {"MARRIAGE", "Smith, Adam ", "S-Jones, Eve ", ""},
  };
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(got.field(k + 1, kType), padded(expected[k].type, kType.width)) << k;
    EXPECT_EQ(got.field(k + 1, kName), padded(expected[k].name, kName.width)) << k;
    EXPECT_EQ(got.field(k + 1, kRelatives), padded(expected[k].relatives, kRelatives.width)) << k;
    EXPECT_EQ(got.field(k + 1, event_field::kEventDate), padded(expected[k].date, 15)) << k;
  }
  EXPECT_EQ(got.field(2, event_field::kFatherNumber), "000004");
  EXPECT_EQ(got.field(7, event_field::kFatherNumber), "000002");  // the wife's number
}

// ---------------------------------------------------------------------------
// Person numbers

// Individuals with the given cross-references, each born, and a family of
// the first two with a child, the third.
std::string family_of(const std::vector<std::string>& xrefs) {
  std::vector<std::string> lines = {"0 HEAD"};
  for (std::size_t k = 0; k < xrefs.size(); ++k) {
    lines.push_back("0 " + xrefs[k] + " INDI");
    lines.push_back("1 NAME P" + std::to_string(k) + " /X/");
    lines.push_back("1 BIRT");
    if (k == 2) lines.push_back("1 FAMC @F1@");
  }
  lines.insert(lines.end(), {"0 @F1@ FAM", "1 HUSB " + xrefs[0], "1 WIFE " + xrefs[1], "1 MARR"});
  lines.push_back("0 TRLR");
  return joined(lines);
}

TEST(ImportPersonNumbers, NumbersThatWouldCollideAreGivenInOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> xrefs;
    std::vector<std::string> numbers;  // of the three individuals' birth records
  };
  const Case cases[] = {
      {"seven digits", {"@I1234567@", "@I1234568@", "@I7@"}, {"000001", "000002", "000003"}},
      {"letters only", {"@IA@", "@IB@", "@IC@"}, {"000001", "000002", "000003"}},
      {"other letters", {"@I1@", "@P1@", "@I2@"}, {"000001", "000002", "000003"}},
      {"unique", {"@I12@", "@P13@", "@I1234567@"}, {"000012", "000013", "123456"}},
  };
  for (const Case& c : cases) {
    Imported got = import_of(family_of(c.xrefs));
    ASSERT_TRUE(got.completed) << c.what;
    ASSERT_EQ(got.records(), 4u) << c.what;
    for (int n = 1; n <= 3; ++n) {
      EXPECT_EQ(got.field(n, event_field::kPersonNumber), c.numbers[n - 1]) << c.what << ", record " << n;
    }
    // The parents through the same table, in the child's and the marriage record.
    EXPECT_EQ(got.field(3, event_field::kFatherNumber), c.numbers[0]) << c.what;
    EXPECT_EQ(got.field(3, event_field::kMotherNumber), c.numbers[1]) << c.what;
    EXPECT_EQ(got.field(4, event_field::kPersonNumber), c.numbers[0]) << c.what;
    EXPECT_EQ(got.field(4, event_field::kFatherNumber), c.numbers[1]) << c.what;
  }
}

TEST(ImportPersonNumbers, TheSameCrossReferenceTwiceIsOneIndividual) {
  // No collision: the numbers stay as they are.
  Imported same = import_of(
      joined({"0 HEAD", "0 @I5@ INDI", "1 BIRT", "0 @I5@ INDI", "1 DEAT", "0 @I6@ INDI", "1 BIRT", "0 TRLR"}));
  ASSERT_TRUE(same.completed);
  EXPECT_EQ(same.field(1, event_field::kPersonNumber), "000005");
  EXPECT_EQ(same.field(2, event_field::kPersonNumber), "000005");
  EXPECT_EQ(same.field(3, event_field::kPersonNumber), "000006");
  // With a collision, it keeps the number of its first line.
  Imported both = import_of(joined({"0 HEAD", "0 @I5@ INDI", "1 BIRT", "0 @P6@ INDI", "1 BIRT", "0 @I5@ INDI", "1 DEAT",
                                    "0 @I6@ INDI", "1 BIRT", "0 TRLR"}));
  ASSERT_TRUE(both.completed);
  const std::vector<std::string> numbers = {"000001", "000002", "000001", "000003"};
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(both.field(n, event_field::kPersonNumber), numbers[n - 1]) << n;
}

// Individuals' numbers come from pass 2's sequence and parents' from where
// pass 2 found them, a GEDCOM's own FNUM line from a look-up: all alike.
TEST(ImportPersonNumbers, EveryWayANumberIsFoundGivesTheNumberOfItsText) {
  Imported got = import_of(
      joined({"0 HEAD", "0 @I1@ INDI", "1 NAME A /X/", "1 BIRT", "0 @P1@ INDI", "1 NAME B /X/", "1 BIRT", "1 FAMC @F1@",
              // the husband below is found on this second line of @I1@,
              // the look-up of the wife having passed the first
              "0 @I1@ INDI", "1 DEAT", "0 @I9@ INDI", "1 BIRT", "1 FATH Z", "2 FNUM @P1@", "0 @F1@ FAM", "1 WIFE @P1@",
              "1 HUSB @I1@", "1 MARR", "0 @F2@ FAM", "1 HUSB @I9@", "1 MARR", "0 TRLR"}));
  ASSERT_TRUE(got.completed);
  ASSERT_EQ(got.records(), 6u);
  struct Expected {
    int record;
    Field field;
    const char* number;
  };
  const Expected expected[] = {
      {1, event_field::kPersonNumber, "000001"}, {2, event_field::kPersonNumber, "000002"},
      {2, event_field::kFatherNumber, "000001"}, {2, event_field::kMotherNumber, "000002"},
      {3, event_field::kPersonNumber, "000001"}, {4, event_field::kPersonNumber, "000003"},
      {4, event_field::kFatherNumber, "000002"}, {5, event_field::kPersonNumber, "000001"},
      {5, event_field::kFatherNumber, "000002"}, {6, event_field::kPersonNumber, "000003"},
  };
  for (const Expected& e : expected) {
    EXPECT_EQ(got.field(e.record, e.field), e.number) << "record " << e.record;
  }
}

// ---------------------------------------------------------------------------
// Character sets

// A small file in the given header lines, its one individual named and born
// with the given bytes.
std::string individual_in(const std::vector<std::string>& header, const std::string& name, const std::string& place,
                          const std::string& note = "") {
  std::vector<std::string> lines = {"0 HEAD", "1 SOUR Test"};
  lines.insert(lines.end(), header.begin(), header.end());
  for (const std::string& line :
       std::vector<std::string>{"0 @I1@ INDI", "1 NAME " + name, "1 BIRT", "2 PLAC " + place}) {
    lines.push_back(line);
  }
  if (!note.empty()) lines.push_back("1 NOTE " + note);
  lines.push_back("0 TRLR");
  return joined(lines);
}

TEST(ImportCharacterSets, AnselMarksFollowTheirBaseInNormalisationFormC) {
  const std::string file = individual_in({"1 CHAR ANSEL"},
                                         "Ren\xE2"
                                         "ee /M\xE8"
                                         "uller/",
                                         // Ł, c with cedilla, o with two marks, Æ with acute (composed
                                         // to Ǽ), a mark left at the line's end
                                         "\xA1\xF0"
                                         "c\xE2\xE8"
                                         "o\xE2\xA5\xE2",
                                         // a mark before a byte ANSEL leaves undefined follows its U+FFFD
                                         "x\xE2\x80"
                                         "y");
  Imported got = import_of(file);
  ASSERT_TRUE(got.completed);
  EXPECT_EQ(got.field(1, kName), padded("M\xC3\xBCller, Ren\xC3\xA9"
                                        "e ",
                                        45));
  EXPECT_EQ(got.field(1, kPlace), padded("\xC5\x81\xC3\xA7\xC3\xB3\xCC\x88\xC7\xBC", 40));
  EXPECT_EQ(got.field(1, kNote), padded("x\xEF\xBF\xBD\xCC\x81y", 49));
  // The index files hold the text as UTF-8 too.
  EXPECT_EQ(index_files_of(file).name_index, joined({"@I1@",
                                                     "1 NAME Ren\xC3\xA9"
                                                     "e /M\xC3\xBCller/"}));
}

TEST(ImportCharacterSets, Windows1252AndCodePage437) {
  Imported ansi = import_of(individual_in({"1 CHAR ANSI"}, "J\xFCrgen /M\xFCller/", "\x80 \x81 \x9C"));
  ASSERT_TRUE(ansi.completed);
  EXPECT_EQ(ansi.field(1, kName), padded("M\xC3\xBCller, J\xC3\xBCrgen ", 45));
  // The five bytes Windows-1252 leaves undefined are U+FFFD.
  EXPECT_EQ(ansi.field(1, kPlace), padded("\xE2\x82\xAC \xEF\xBF\xBD \xC5\x93", 40));
  Imported pc = import_of(individual_in({"1 CHAR IBMPC"}, "J\x81rgen /M\x81ller/", "\xE1\x84"));
  ASSERT_TRUE(pc.completed);
  EXPECT_EQ(pc.field(1, kName), padded("M\xC3\xBCller, J\xC3\xBCrgen ", 45));
  EXPECT_EQ(pc.field(1, kPlace), padded("\xC3\x9F\xC3\xA4", 40));
}

TEST(ImportCharacterSets, UnlessEveryLineIsValidUtf8TheHeadersFirstCharLineDecides) {
  // "M\xE8uller": ANSEL "Müller", Windows-1252 "Mèuller", code page 437 "MΦuller".
  const std::string ansel = "M\xC3\xBCller, ";
  const std::string cp1252 = "M\xC3\xA8uller, ";
  const std::string cp437 = "M\xCE\xA6uller, ";
  struct Case {
    std::vector<std::string> header;
    std::string name;
  };
  const Case cases[] = {
      {{"1 CHAR ANSEL"}, ansel},
      {{"1   CHAR   ansel"}, ansel},  // read as every line is read, the value in any case
      {{"1 CHAR Windows-1252"}, cp1252},
      {{"1 CHAR latin1"}, cp1252},
      {{"1 CHAR MS-DOS"}, cp437},
      {{"1 CHAR IBM PC"}, cp437},
      {{"1 CHAR ANSI", "1 CHAR ANSEL"}, cp1252},  // the first one
      {{"2 CHAR ANSEL"}, cp1252},                 // only level 1
      {{"1 CHARSET ANSEL"}, cp1252},              // the tag exactly CHAR
      {{"1 CHAR"}, cp1252},                       // no value: UTF-8, other bytes Windows-1252
      {{"1 CHAR UTF-8"}, cp1252},
      {{"1 CHAR ASCII"}, cp1252},
      {{}, cp1252},
      {{"0 @U1@ SUBM", "1 CHAR ANSEL"}, cp1252},  // after the header's end
  };
  for (const Case& c : cases) {
    Imported got = import_of(individual_in(c.header, "A /M\xE8uller/", "x"));
    ASSERT_TRUE(got.completed);
    EXPECT_EQ(got.field(1, kName), padded(c.name + "A ", 45))
        << c.header.size() << " " << (c.header.empty() ? "" : c.header.back());
  }
}

TEST(ImportCharacterSets, AFileOfValidUtf8IsReadAsUtf8WhateverItsHeaderSays) {
  // ü in UTF-8 in a name and a place; bytes that are ANSEL's © and hook o.
  const std::string utf8 = individual_in({"1 CHAR UTF-8"}, "J\xC3\xBCrgen /M\xC3\xBCller/", "K\xC3\xB6ln");
  for (const char* declared : {"ANSEL", "ANSI", "IBMPC"}) {
    const std::string file =
        individual_in({std::string("1 CHAR ") + declared}, "J\xC3\xBCrgen /M\xC3\xBCller/", "K\xC3\xB6ln");
    Imported got = import_of(file);
    ASSERT_TRUE(got.completed) << declared;
    EXPECT_EQ(got.data, import_of(utf8).data) << declared;
    EXPECT_EQ(got.field(1, kName), padded("M\xC3\xBCller, J\xC3\xBCrgen ", 45)) << declared;
    EXPECT_EQ(index_files_of(file).name_index, joined({"@I1@", "1 NAME J\xC3\xBCrgen /M\xC3\xBCller/"})) << declared;
  }
  // Valid UTF-8 but one stray byte after the individual: the header decides.
  Imported stray = import_of(individual_in({"1 CHAR ANSEL"}, "J\xC3\xBCrgen /M\xC3\xBCller/", "x",
                                           "\xE8"
                                           "a"));
  ASSERT_TRUE(stray.completed);
  EXPECT_EQ(stray.field(1, kName), padded("M\xC2\xA9\xC6\xA1ller, J\xC2\xA9\xC6\xA1rgen ", 45));
  EXPECT_EQ(stray.field(1, kNote), padded("\xC3\xA4", 49));
}

TEST(ImportCharacterSets, AHeaderLineBeyondAsciiBeforeTheCharLineIsReadInTheHeadersSet) {
  // "\xC3" is ANSEL's ©: the line stands before the "1 CHAR" line.
  const std::string plain = individual_in({"1 CHAR ANSEL"},
                                          "Ren\xE2"
                                          "ee /Roy/",
                                          "x");
  const std::string marked = individual_in({"1 COPR \xC3 1997",
                                            "1 NAME \xE8"
                                            "a",
                                            "1 CHAR ANSEL"},
                                           "Ren\xE2"
                                           "ee /Roy/",
                                           "x");
  Imported got = import_of(marked);
  ASSERT_TRUE(got.completed);
  EXPECT_EQ(got.field(1, kName), padded("Roy, Ren\xC3\xA9"
                                        "e ",
                                        45));
  EXPECT_EQ(index_files_of(marked).name_index, joined({"1 NAME \xC3\xA4", "@I1@",
                                                       "1 NAME Ren\xC3\xA9"
                                                       "e /Roy/"}));
  // Read again from the first line: the names are counted once.
  std::string plain_row = import_of(plain).names_row;
  plain_row[40] = '2';
  EXPECT_EQ(got.names_row, plain_row);
}

TEST(ImportCharacterSets, FieldCutsCountTheDecodedBytes) {
  // 39 letters and an ANSEL é: two bytes in UTF-8, one more than the field has.
  Imported got = import_of(individual_in({"1 CHAR ANSEL"}, "A",
                                         std::string(39, 'a') + "\xE2"
                                                                "e"));
  ASSERT_TRUE(got.completed);
  EXPECT_EQ(got.field(1, kPlace), std::string(39, 'a') + " ");
}

// ---------------------------------------------------------------------------
// UTF-8 characters at a field's end

TEST(ImportUtf8Cuts, NoFieldEndsInHalfACharacter) {
  // Each value is one byte too long for its field, its last character 2, 3
  // or 4 bytes long, so that the cut falls inside it.
  const std::string name_surname = std::string(40, 'S');  // "S…S, G…Gé": 45 + 1
  const std::string given = std::string(2, 'G') + "\xC3\xA9";
  const std::string place = std::string(38, 'P') + "\xE2\x82\xAC";     // 41 bytes, € cut after 2
  const std::string note = std::string(46, 'N') + "\xF0\x9F\x98\x80";  // 50 bytes, 😀 cut after 3
  Imported got = import_of(joined({"0 HEAD", "0 @I1@ INDI", "1 NAME " + given + "/" + name_surname + "/", "1 BIRT",
                                   "2 PLAC " + place, "1 NOTE " + note, "0 TRLR"}));
  ASSERT_TRUE(got.completed);
  EXPECT_EQ(got.field(1, event_field::kName), name_surname + ", GG ");
  EXPECT_EQ(got.field(1, event_field::kEventPlace), std::string(38, 'P') + "  ");
  EXPECT_EQ(got.field(1, kNote), std::string(46, 'N') + "   ");
}

// ---------------------------------------------------------------------------
// The real files

std::string read_bytes(const std::filesystem::path& path) { return read_text_file(path.string()); }

TEST(ImportRealText, TheUtf16SampleGivesTheDataFileOfItsUtf8Twin) {
  const std::filesystem::path folder = real_gedcom_folder();
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << missing_real_gedcom_folder_message();
  Imported wide = import_of(read_bytes(folder / "555SAMPLE16LE.GED"));
  Imported plain = import_of(read_bytes(folder / "555SAMPLE.GED"));
  ASSERT_TRUE(wide.completed);
  ASSERT_TRUE(plain.completed);
  EXPECT_EQ(wide.records(), 7u);
  EXPECT_EQ(wide.data, plain.data);
  EXPECT_EQ(wide.field(1, event_field::kName), padded("Williams, Robert Eugene ", 45));
}

TEST(ImportRealText, NoNoteOfARealFileIsAPointer) {
  const std::filesystem::path folder = real_gedcom_folder();
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << missing_real_gedcom_folder_message();
  for (const char* name : {"TGC55C.ged", "TGC551LF.ged"}) {  // both point to note records
    Imported got = import_of(read_bytes(folder / name));
    ASSERT_TRUE(got.completed) << name;
    std::size_t notes = 0;
    for (std::size_t n = 1; n <= got.records(); ++n) {
      const std::string note = got.field(static_cast<int>(n), kNote);
      EXPECT_NE(note.front(), '@') << name << ", record " << n << ": " << note;
      if (note.find_first_not_of(' ') != std::string::npos) ++notes;
    }
    EXPECT_GT(notes, 0u) << name;
  }
}

}  // namespace
}  // namespace lum::testing
