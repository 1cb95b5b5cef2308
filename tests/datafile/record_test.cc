#include "datafile/record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace lum::testing {
namespace {

constexpr Field kFive{0, 5};

std::string field_after(std::string_view value, Field field = kFive) {
  Record record;
  record.set(field, value);
  return std::string(record.get(field));
}

// Every cut of a 2-, 3- and 4-byte character behind two ASCII letters: a cut
// inside the character leaves all of it out, a cut before or after it is the
// plain cut.
TEST(KeptLength, ACutInsideAUtf8CharacterLeavesTheWholeCharacterOut) {
  for (std::string character : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {
    const std::string value = "ab" + character + "cd";
    for (std::size_t width = 1; width <= value.size(); ++width) {
      const bool inside = width > 2 && width < 2 + character.size();
      const std::size_t kept = inside ? 2 : width;
      EXPECT_EQ(kept_length(value, width), kept) << character.size() << "-byte character, width " << width;
      EXPECT_EQ(field_after(value, {0, width}), value.substr(0, kept) + std::string(width - kept, ' '));
    }
  }
}

TEST(KeptLength, AValueThatIsNotUtf8AtTheCutIsCutAsBefore) {
  struct Case {
    std::string value;
    const char* why;
  };
  const Case cases[] = {
      {"abcd\xC3x", "the first byte left out does not continue the lead"},
      {"abcd\xC3", "nothing is left out"},
      {"abcd\xC0\x80", "0xC0 is no lead byte"},
      {"abcd\xC1\xBF", "0xC1 is no lead byte"},
      {"abcd\xF5\x80", "0xF5 is no lead byte"},
      {"abcd\xFF\x80", "0xFF is no lead byte"},
      {"ab\xC3\xA9\xA9\xA9", "the character is complete; the left-out byte continues nothing"},
      {"a\x80\x80\x80\x80\x80", "continuation bytes without a lead"},
      {"ab\xE9t\xE9s", "Latin-1"},
      {"a\xF0\x9F\x98\x80\x80", "a complete 4-byte character, then a stray continuation"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kept_length(c.value, 5), 5u) << c.why;
    EXPECT_EQ(field_after(c.value), c.value.substr(0, 5)) << c.why;
  }
}

TEST(KeptLength, ShortValuesAreFilledWithBlanks) {
  EXPECT_EQ(field_after("\xC3\xA9"), "\xC3\xA9   ");
  EXPECT_EQ(field_after(""), "     ");
  EXPECT_EQ(field_after("\xE2\x82\xAC\xE2\x82\xAC"), "\xE2\x82\xAC  ");
}

// Every width up to past the short fields' limit, every value length up to
// past the width, over a record full of other bytes: the field holds the
// value cut and filled with blanks, and no byte beside it changes.
TEST(RecordSet, FillsExactlyItsFieldAtEveryWidthAndLength) {
  std::string text;
  for (std::size_t i = 0; i < 80; ++i) text.push_back(static_cast<char>('a' + i % 26));
  for (std::size_t width = 1; width <= 72; ++width) {
    for (std::size_t length = 0; length <= width + 2; ++length) {
      Record record;
      std::memset(record.data(), '#', kRecordLength);
      const Field field{100, width};
      const std::string_view value = std::string_view(text).substr(0, length);
      record.set(field, value);
      const std::size_t kept = std::min(length, width);
      std::string expected(kRecordLength, '#');
      expected.replace(field.offset, width, std::string(value.substr(0, kept)) + std::string(width - kept, ' '));
      ASSERT_EQ(std::string_view(record.data(), kRecordLength), expected) << "width " << width << ", length " << length;
    }
  }
}

}  // namespace
}  // namespace lum::testing
