#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace lum::testing {
namespace {

TEST(ValidUtf8, TakesShortestFormsUpToU10FFFFAndNoSurrogates) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain ASCII, long enough for a word at a time", true},
      {"Mar\xC3\xADn", true},                       // U+00ED
      {"\xC2\x80 \xDF\xBF", true},                  // U+0080, U+07FF
      {"\xE0\xA0\x80 \xEF\xBF\xBF", true},          // U+0800, U+FFFF
      {"\xED\x9F\xBF \xEE\x80\x80", true},          // either side of the surrogates
      {"\xF0\x90\x80\x80 \xF4\x8F\xBF\xBF", true},  // U+10000, U+10FFFF
      {"\xE6\x9D\xB1\xE4\xBA\xAC", true},           // CJK
      {"Mar\xC3", false},                           // cut after its lead byte
      {"\xE6\x9D", false},                          // cut inside three bytes
      {"\xF0\x9F\x98", false},                      // cut inside four bytes
      {"\xC3 x", false},                            // lead byte, then no continuation
      {"\xA9", false},                              // continuation without a lead
      {"\xC0\x80", false},                          // overlong U+0000
      {"\xC1\xBF", false},                          // overlong U+007F
      {"\xE0\x9F\xBF", false},                      // overlong U+07FF
      {"\xF0\x8F\xBF\xBF", false},                  // overlong U+FFFF
      {"\xED\xA0\x80", false},                      // U+D800
      {"\xED\xBF\xBF", false},                      // U+DFFF
      {"\xF4\x90\x80\x80", false},                  // U+110000
      {"\xF5\x80\x80\x80", false},
      {"\xFF", false},
      {"Mar\xEDn", false},  // Latin-1
      {"Ren\xE2"
       "e",
       false},  // ANSEL: a combining accent, then its letter
      {"0123456789abcdef\xC3\xA9"
       "0123456789abcdef\xE9",
       false},  // past an ASCII run
  };
  for (const Case& c : cases) {
    EXPECT_EQ(valid_utf8(c.bytes), c.valid) << ::testing::PrintToString(c.bytes);
  }
}

TEST(AllAscii, FindsAHighByteAnywhere) {
  std::string record(256, 'x');
  EXPECT_TRUE(all_ascii(record));
  for (std::size_t at : {0u, 7u, 8u, 100u, 248u, 255u}) {
    std::string marked = record;
    marked[at] = '\x80';
    EXPECT_FALSE(all_ascii(marked)) << at;
    EXPECT_FALSE(all_ascii(std::string_view(marked).substr(at))) << at;
  }
  EXPECT_TRUE(all_ascii(std::string(13, '\0')));
}

}  // namespace
}  // namespace lum::testing
