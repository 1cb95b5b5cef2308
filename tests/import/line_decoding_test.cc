#include "import/line_decoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lum::testing {
namespace {

struct Reading {
  std::vector<std::string> lines;  // as the passes see them
  TextEncoding set;
  bool all_valid;
  bool read_again;
  // In the cases below an abandoned reading is also one to read again, but a reading can run to
  // its end and still need repeating.
  bool abandoned;
};

// Pass 1's finding reading over the lines, as the reader drives it.
Reading read(const std::vector<std::string>& raw) {
  LineDecoding decoding = LineDecoding::finding();
  Reading r;
  std::string room;
  for (const std::string& line : raw) {
    // Copied into a string of its own, because the result may lie in room, which the next call
    // reuses.
    r.lines.emplace_back(decoding.decode(line, room));
    if (decoding.in_header()) decoding.note_line(r.lines.back());
    // Lines after this point are not decoded, so all_valid then speaks only for those read so far.
    if (decoding.abandoned()) break;
  }
  r.set = decoding.character_set();
  r.all_valid = decoding.all_valid_utf8();
  r.read_again = decoding.read_again();
  r.abandoned = decoding.abandoned();
  return r;
}

TEST(LineDecoding, FindsTheSetAndWhetherToReadAgain) {
  using E = TextEncoding;
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    E set;
    bool all_valid, read_again, abandoned;
  };
  const Case cases[] = {
      {"ASCII declared ANSEL", {"0 HEAD", "1 CHAR ANSEL", "0 @I1@ INDI", "1 NAME a"}, E::kUtf8, true, false, false},
      {"ANSEL bytes",
       {"0 HEAD", "1 CHAR ANSEL",
        "1 NAME \xE2"
        "e"},
       E::kAnsel,
       false,
       false,
       false},
      {"valid UTF-8 declared ANSEL", {"0 HEAD", "1 CHAR ANSEL", "1 NAME \xC3\xA9"}, E::kUtf8, true, true, false},
      {"a header line beyond ASCII before CHAR",
       {"0 HEAD", "1 COPR \xC3", "1 CHAR ANSEL", "1 NAME x"},
       E::kAnsel,
       false,
       true,
       true},
      {"the same before a UTF-8 CHAR",
       {"0 HEAD", "1 COPR \xC3\xA9", "1 CHAR UTF-8", "1 NAME \xE9"},
       E::kUtf8,
       false,
       false,
       false},
      {"no CHAR, stray bytes", {"0 HEAD", "0 @I1@ INDI", "1 NAME \xE9"}, E::kUtf8, false, false, false},
      {"CHAR after the header",
       {"0 HEAD", "0 @U1@ SUBM", "1 CHAR ANSEL",
        "1 NAME \xE2"
        "e"},
       E::kUtf8,
       false,
       false,
       false},
  };
  for (const Case& c : cases) {
    Reading r = read(c.lines);
    EXPECT_EQ(r.set, c.set) << c.what;
    EXPECT_EQ(r.all_valid, c.all_valid) << c.what;
    EXPECT_EQ(r.read_again, c.read_again) << c.what;
    EXPECT_EQ(r.abandoned, c.abandoned) << c.what;
  }
}

TEST(LineDecoding, ReadingAgainAfterAnAbandonedReadingUsesTheHeadersSetFromTheFirstLine) {
  LineDecoding first = LineDecoding::finding();
  std::string room;
  for (const char* line : {"0 HEAD", "1 COPR \xC3", "1 CHAR ANSEL"}) {
    first.decode(line, room);
    first.note_line(line);
  }
  ASSERT_TRUE(first.abandoned());
  LineDecoding again = first.for_reading_again();
  EXPECT_EQ(again.decode("1 COPR \xC3", room), "1 COPR \xC2\xA9");
  EXPECT_FALSE(again.in_header());
  EXPECT_FALSE(again.read_again());
  EXPECT_EQ(again.character_set(), TextEncoding::kAnsel);
}

TEST(LineDecoding, AKnownSetHandsValidUtf8LinesOnInPlace) {
  std::string room;
  LineDecoding valid = LineDecoding::known(TextEncoding::kAnsel, true);
  const std::string line = "1 NAME \xC3\xA9";
  // Comparing addresses, not text, shows that the line was not copied into room.
  EXPECT_EQ(valid.decode(line, room).data(), line.data());
  LineDecoding mixed = LineDecoding::known(TextEncoding::kUtf8, false);
  EXPECT_EQ(mixed.decode(line, room).data(), line.data());
  // A lone E9 is not valid UTF-8, so it comes out as U+00E9 even though the set is kUtf8.
  EXPECT_EQ(mixed.decode("\xE9", room), "\xC3\xA9");
  LineDecoding pc = LineDecoding::known(TextEncoding::kCp437, false);
  EXPECT_EQ(pc.decode("\x81", room), "\xC3\xBC");
}

// The shortcut for short ASCII lines takes words of several sizes: a byte
// beyond ASCII at any place of a line of any length up to past its longest
// is still decoded, and an ASCII line of any length is handed on in place.
TEST(LineDecoding, EveryLengthAndPlaceOfAByteBeyondAsciiIsDecoded) {
  std::string room;
  LineDecoding pc = LineDecoding::known(TextEncoding::kCp437, false);
  for (std::size_t length = 1; length <= 40; ++length) {
    const std::string ascii(length, 'a');
    EXPECT_EQ(pc.decode(ascii, room).data(), ascii.data()) << "length " << length;
    for (std::size_t at = 0; at < length; ++at) {
      std::string line = ascii;
      line[at] = '\x81';
      std::string expected = ascii;
      // One byte becomes two, so the expected line is one longer than the input.
      expected.replace(at, 1, "\xC3\xBC");
      EXPECT_EQ(pc.decode(line, room), expected) << "length " << length << ", at " << at;
    }
  }
}

}  // namespace
}  // namespace lum::testing
