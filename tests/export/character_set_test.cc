#include "export/character_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lum::testing {
namespace {

using Lines = std::vector<std::string>;

// The verdict over the whole list, ready for a LineTranscoder; the legacy set matters only once a
// line is not valid UTF-8.
DataFileText decided(const Lines& lines, TextEncoding legacy = TextEncoding::kCp437) {
  CharacterSetFinder finder(legacy);
  for (const std::string& line : lines) finder.add(line);
  return finder.result();
}

TEST(CharacterSetFinder, LinesAsBuiltWhileAllAreUtf8ElseAllReadInTheLegacySet) {
  const std::string ascii = "0 @I1@ INDI";
  const std::string utf8 = "1 NAME Jos\xC3\xA9/Mar\xC3\xADn/";
  const std::string cp437 = "1 NAME Fran\x87ois/M\x81ller/";  // ç, ü
  const std::string ansel_mark_at_end = "1 NOTE Smith\xE2";   // a mark with no base
  const std::string ansel_mark_before_letter =
      "1 NAME Ren\xE2"
      "e";
  struct Case {
    const char* what;
    Lines lines;
    TextEncoding legacy;
    std::optional<TextEncoding> read_as;
    CharacterSet written;
    bool settled;
  };
  const Case cases[] = {
      {"nothing", {}, TextEncoding::kCp437, std::nullopt, CharacterSet::kAscii, false},
      {"ASCII", {ascii, ascii}, TextEncoding::kCp437, std::nullopt, CharacterSet::kAscii, false},
      {"UTF-8", {ascii, utf8}, TextEncoding::kCp437, std::nullopt, CharacterSet::kUtf8, false},
      {"code page 437", {ascii, cp437}, TextEncoding::kCp437, TextEncoding::kCp437, CharacterSet::kUtf8, true},
      {"UTF-8, then a line that is not",
       {utf8, cp437, utf8},
       TextEncoding::kCp1252,
       TextEncoding::kCp1252,
       CharacterSet::kUtf8,
       true},
      {"not UTF-8, read as UTF-8 with Windows-1252 for the rest",
       {cp437},
       TextEncoding::kUtf8,
       TextEncoding::kUtf8,
       CharacterSet::kUtf8,
       true},
      {"ANSEL whose only high byte is a mark dropped at the line's end",
       {ascii, ansel_mark_at_end},
       TextEncoding::kAnsel,
       TextEncoding::kAnsel,
       CharacterSet::kAscii,
       false},
      {"the same, then a mark on a letter",
       {ansel_mark_at_end, ansel_mark_before_letter},
       TextEncoding::kAnsel,
       TextEncoding::kAnsel,
       CharacterSet::kUtf8,
       true},
      {"the same after a line of UTF-8",
       {utf8, ansel_mark_at_end},
       TextEncoding::kAnsel,
       TextEncoding::kAnsel,
       CharacterSet::kUtf8,
       true},
      // U+234D is E2 8D 8D: in ANSEL three marks, dropped at the line's end.
      {"UTF-8 that ANSEL reads as marks only",
       {"x\xE2\x8D\x8D", ansel_mark_at_end},
       TextEncoding::kAnsel,
       TextEncoding::kAnsel,
       CharacterSet::kAscii,
       false},
  };
  for (const Case& c : cases) {
    CharacterSetFinder finder(c.legacy);
    for (const std::string& line : c.lines) finder.add(line);
    EXPECT_EQ(finder.result().read_as, c.read_as) << c.what;
    EXPECT_EQ(finder.result().written, c.written) << c.what;
    EXPECT_EQ(finder.settled(), c.settled) << c.what;
  }
  EXPECT_EQ(character_set_name(CharacterSet::kAscii), "ASCII");
  EXPECT_EQ(character_set_name(CharacterSet::kUtf8), "UTF-8");
}

TEST(CharacterSetFinder, AUtf8LineChangesNothingOnceOneBeyondAsciiCameInEitherReading) {
  CharacterSetFinder cp437;
  EXPECT_FALSE(cp437.utf8_changes_nothing());
  cp437.add("1 NAME Jos\xC3\xA9");
  EXPECT_TRUE(cp437.utf8_changes_nothing());

  CharacterSetFinder ansel(TextEncoding::kAnsel);
  ansel.add("x\xE2\x8D\x8D");  // beyond ASCII as UTF-8, not as ANSEL
  EXPECT_FALSE(ansel.utf8_changes_nothing());
  // 0xC3 and 0xA9 write something beyond ASCII in ANSEL too, so both readings have now done so.
  ansel.add("1 NAME Jos\xC3\xA9");
  EXPECT_TRUE(ansel.utf8_changes_nothing());
}

TEST(LineTranscoder, WritesTheLineAsItIsOrReadInTheLegacySet) {
  LineTranscoder as_built(decided({"1 NAME Jos\xC3\xA9"}));
  EXPECT_EQ(as_built("1 NAME Jos\xC3\xA9"), "1 NAME Jos\xC3\xA9");

  LineTranscoder cp437(decided({"1 NAME M\x81ller"}));
  EXPECT_EQ(cp437("1 NAME M\x81ller"), "1 NAME M\xC3\xBCller");
  // Every line, a valid UTF-8 one included, is read so.
  EXPECT_EQ(cp437("1 NAME \xC3\xA9"), "1 NAME \xE2\x94\x9C\xE2\x8C\x90");  // ├⌐
  EXPECT_EQ(cp437("0 TRLR"), "0 TRLR");

  // 0xFC alone is not valid UTF-8, which is enough to choose Windows-1252; there 0xFC is ü and
  // 0x80 is the euro sign.
  LineTranscoder cp1252(decided({"\xFC"}, TextEncoding::kCp1252));
  EXPECT_EQ(cp1252("M\xFCller \x80"), "M\xC3\xBCller \xE2\x82\xAC");
}

// The transcoder copies ASCII runs whole and reads only the bytes between:
// the same as reading the whole line, in every set, wherever the high
// bytes stand.
TEST(LineTranscoder, GivesWhatReadingTheWholeLineGives) {
  std::vector<std::string> lines = {"",
                                    "x",
                                    "\x81",
                                    "2 PLAC K\x94ln                                    ",
                                    "\x82\x82\x82 \xC3\xA9 \xE2\x82\xAC \xE2\x82 \xF0\x9F\x98\x80z",
                                    "1 NAME Ren\xE2"
                                    "e/Du\xE8\xE2pont/ \xE2",
                                    "\x8D\x8E\xA1\xFF\x80\x9F"};
  for (std::size_t at = 0; at < 20; ++at) {
    std::string line(20, 'a');
    line[at] = '\xE9';
    lines.push_back(line);
    line[(at + 9) % 20] = '\x81';
    lines.push_back(line);
  }
  for (TextEncoding encoding :
       {TextEncoding::kCp437, TextEncoding::kCp1252, TextEncoding::kAnsel, TextEncoding::kUtf8}) {
    DataFileText text;
    text.read_as = encoding;
    LineTranscoder transcoder(text);
    for (const std::string& line : lines) {
      EXPECT_EQ(transcoder(line), as_utf8(line, encoding))
          << static_cast<int>(encoding) << " " << ::testing::PrintToString(line);
    }
  }
}

}  // namespace
}  // namespace lum::testing
