// What the import does with the text of files that other programs write:
// note records, runs of blanks in a line's head, UTF-16 and UTF-8
// characters longer than the room left in a field.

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
  EXPECT_EQ(got.family_index, joined({"@F1@", "1 FATH Edward /Wettin/", "@I1@", "1 MOTH Alexandra /Glücksburg/",
                                      "@I2@", "0 TRLR"}));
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
// UTF-16

// The UTF-8 text as UTF-16 behind its byte-order mark.
std::string utf16_of(std::string_view utf8, bool big_endian) {
  std::string out;
  auto put = [&](unsigned unit) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out += big_endian ? std::string{high, low} : std::string{low, high};
  };
  put(0xFEFF);
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    unsigned code_point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) code_point = code_point << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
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
    "0 HEAD",
    "1 CHAR UNICODE",
    "0 @I1@ INDI",
    "1 NAME José /Marín/",
    "1 BIRT",
    "2 DATE 1 JAN 1900",
    "2 PLAC Łódź",
    "1 NOTE Родился в 1900 году 😀",
    "0 @I2@ INDI",
    "1 NAME 花子 /山田/",
    "1 DEAT",
    "0 @F1@ FAM",
    "1 HUSB @I1@",
    "1 WIFE @I2@",
    "0 TRLR",
};

TEST(ImportUtf16, BothByteOrdersImportAsTheirUtf8Text) {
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
    Imported wide = import_of(utf16_of(utf8, big));
    EXPECT_TRUE(wide.completed) << (big ? "big-endian" : "little-endian");
    EXPECT_EQ(wide.data, plain.data) << (big ? "big-endian" : "little-endian");
  }
}

// ---------------------------------------------------------------------------
// UTF-8 characters at a field's end

TEST(ImportUtf8Cuts, NoFieldEndsInHalfACharacter) {
  // Each value is one byte too long for its field, its last character 2, 3
  // or 4 bytes long, so that the cut falls inside it.
  const std::string name_surname = std::string(40, 'S');                            // "S…S, G…Gé": 45 + 1
  const std::string given = std::string(2, 'G') + "\xC3\xA9";
  const std::string place = std::string(38, 'P') + "\xE2\x82\xAC";                 // 41 bytes, € cut after 2
  const std::string note = std::string(46, 'N') + "\xF0\x9F\x98\x80";              // 50 bytes, 😀 cut after 3
  Imported got = import_of(joined({"0 HEAD", "0 @I1@ INDI", "1 NAME " + given + "/" + name_surname + "/",
                                   "1 BIRT", "2 PLAC " + place, "1 NOTE " + note, "0 TRLR"}));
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
