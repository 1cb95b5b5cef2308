#include "import/gedcom_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/memory_file_system.h"

namespace lum::testing {
namespace {

// Every line as the import's passes see it.
std::vector<std::string> lines_read(const std::string& bytes) {
  MemoryFileSystem fs;
  fs.set_file("f.ged", bytes);
  FileTable files(fs);
  const InputHandle file = files.open_input(1, "f.ged", Location{0});
  LineDecoding decoding = LineDecoding::finding();
  GedcomLineReader reader(files, file, decoding);
  std::vector<std::string> lines;
  while (!files.at_end(1, Location{0})) lines.emplace_back(reader.next(Location{0}));
  return lines;
}

TEST(GedcomLineReader, RunsOfBlanksInTheHeadAndBeforeTheValueReadAsOneBlank) {
  struct Case {
    std::string line;
    std::string read;
  };
  const Case cases[] = {
      {"1   NAME Edward /Wettin/", "1 NAME Edward /Wettin/"},
      {"0  @I1@   INDI", "0 @I1@ INDI"},
      {"0 @I1@\tINDI", "0 @I1@ INDI"},
      {"0\t@I1@ \t INDI", "0 @I1@ INDI"},
      {"1\tNAME x", "1 NAME x"},
      {"10    NAME x", "10 NAME x"},
      {"2  @N1@  CONT x", "2 @N1@ CONT x"},
      {"  3 \t PLAC a  b  ", "3 PLAC a  b"},  // surrounding blanks go, inner ones stay
      // The run between the tag and its value; blanks inside the value stay.
      {"2 DATE   1 JAN 1800", "2 DATE 1 JAN 1800"},
      {"2 DATE\t1 JAN 1800", "2 DATE 1 JAN 1800"},
      {"2  DATE \t 1 JAN 1800", "2 DATE 1 JAN 1800"},
      {"1 NAME  Edward  /Wettin/", "1 NAME Edward  /Wettin/"},
      {"1 HUSB   @I1@", "1 HUSB @I1@"},
      {"0 @N1@ NOTE   text", "0 @N1@ NOTE text"},
      {"1 _UID   x", "1 _UID x"},
      {"1 CONCX  y", "1 CONCX y"},
      // Tags of every length about the eight bytes looked at in one test.
      {"1 NAME  b", "1 NAME b"},
      {"1 ABCDEFG  x", "1 ABCDEFG x"},
      {"1 ABCDEFGH  x", "1 ABCDEFGH x"},
      {"1 ABCDEFGHIJ  x", "1 ABCDEFGHIJ x"},
      {"1 ABCDEFGHIJ x", "1 ABCDEFGHIJ x"},
      {"1 NAME\x01  x", "1 NAME\x01 x"},  // a control byte is part of the tag
      {"1 NAME \x01x", "1 NAME \x01x"},
      // CONC and CONT keep their run: their text may begin with blanks.
      {"1 CONC   x", "1 CONC   x"},
      {"2   CONT \t x", "2 CONT \t x"},
      {"0 @N1@ CONC  x", "0 @N1@ CONC  x"},
      // Unchanged: a single blank, no cross-reference.
      {"0 @I1@ INDI", "0 @I1@ INDI"},
      {"0 @I1 @  INDI", "0 @I1 @  INDI"},  // "@I1" is the tag, "@  INDI" its value
      {"0  @I1  INDI", "0 @I1 INDI"},      // no closing "@": "@I1" is the tag
      {"0 @@  INDI", "0 @@ INDI"},         // too short for a cross-reference
      {"0  @@@  INDI", "0 @@@ INDI"},
      {"0 @I1@", "0 @I1@"},
      {"0   @I1@", "0 @I1@"},
      {"0 @I1@\x01INDI", "0 @I1@\x01INDI"},  // a control byte is no blank
      {"@I1@   INDI", "@I1@   INDI"},        // no level number
      {"A   B", "A   B"},
      {"1", "1"},
      {"12", "12"},
      {"", ""},
      {"1 2", "1 2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lines_read(c.line + "\r\n"), std::vector<std::string>{c.read}) << '"' << c.line << '"';
  }
}

TEST(GedcomLineReader, EveryLineOfAFileIsReadSo) {
  EXPECT_EQ(lines_read("\xEF\xBB\xBF"
                       "0   HEAD\n1  SOUR x\r0  @I1@  INDI\r\n1 NAME a\n0 TRLR"),
            (std::vector<std::string>{"0 HEAD", "1 SOUR x", "0 @I1@ INDI", "1 NAME a", "0 TRLR"}));
}

// A cut that would begin inside a UTF-8 character begins after it.
TEST(GedcomCuts, NeverBeginInsideACharacter) {
  EXPECT_EQ(cut_between("0\xC2\xA9 @I2@ INDI", 2, 5), " @I2@");
  EXPECT_EQ(cut_after("1\xE2\x82\xAC NAME x", 2), " NAME x");
  EXPECT_EQ(cut_after("1 \xE2\x82\xAC", 3), "");
  EXPECT_EQ(cut_after("1 NAME \xC3\xA9", 7), "\xC3\xA9");
  EXPECT_EQ(cut("ab\xC3\xA9"
                "cd",
                3, 2),
            "c");
}

// The fast compare must agree with memcmp for every count it has a path for
// and a difference at any position, the first and last bytes included.
TEST(SameBytes, AgreesWithMemcmpForEveryLengthAndDifference) {
  const std::string base = "0123456789abcdefgh";
  for (std::size_t n = 0; n <= 17; ++n) {
    EXPECT_TRUE(same_bytes(base.data(), std::string(base).data(), n)) << n;
    for (std::size_t at = 0; at < n; ++at) {
      std::string other = base;
      other[at] = '#';
      EXPECT_EQ(same_bytes(base.data(), other.data(), n), std::memcmp(base.data(), other.data(), n) == 0)
          << "length " << n << ", difference at " << at;
      EXPECT_FALSE(same_bytes(base.data(), other.data(), n)) << "length " << n << ", difference at " << at;
    }
  }
}

}  // namespace
}  // namespace lum::testing
