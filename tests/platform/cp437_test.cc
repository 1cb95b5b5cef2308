#include "platform/cp437.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace lum::testing {
namespace {

// Every byte shows as a glyph of its own (byte 0 as a blank, as on the PC),
// and a name's bytes go to UTF-8 and back unchanged, so that what the screen
// shows and what a file name stores never lose a character.
TEST(Cp437, EveryByteHasItsGlyphAndNamesGoToUtf8AndBack) {
  std::set<char32_t> glyphs;
  for (int b = 1; b < 256; ++b) glyphs.insert(cp437_to_unicode(static_cast<std::uint8_t>(b)));
  EXPECT_EQ(glyphs.size(), 255u);
  EXPECT_EQ(cp437_to_unicode(0), U' ');
  for (int b = 0x80; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(byte)), byte) << b;
  }
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(utf8_to_cp437(cp437_to_utf8(all)), all);
}

}  // namespace
}  // namespace lum::testing
