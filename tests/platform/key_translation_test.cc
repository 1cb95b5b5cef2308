#include "platform/key_translation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lum::testing {
namespace {

using Codes = std::vector<std::uint8_t>;

Codes translate(std::vector<TerminalKey> burst) { return translate_keys(burst); }
// With nothing after it in the burst, ESC gives 27 here and cannot begin an Alt combination.
Codes one_char(char32_t ch) { return translate({TerminalKey::character(ch)}); }
Codes one_named(const std::string& name) { return translate({TerminalKey::named(name)}); }

struct CharCase {
  char32_t ch;
  Codes codes;
};

TEST(KeyTranslation, CharactersGiveTheirPcCode) {
  const CharCase cases[] = {
      {'\r', {13}},       {27, {27}},         {'\t', {9}},        {8, {8}},
      {127, {8}},         {'a', {'a'}},       {'Z', {'Z'}},       {'0', {'0'}},
      {'~', {'~'}},       {' ', {' '}},       {1, {1}},           {0, {0, 3}},  // Ctrl+A; Ctrl+Space is the PC's Ctrl+2
      {U'\u00e9', {130}}, {U'\u00c7', {128}}, {U'\u00a0', {255}}, {U'\u2591', {176}},
      {U'\u20ac', {}},  // no PC character: ignored
      {U'\u263a', {}},  // a glyph of a control code is not typed as one
  };
  for (const CharCase& c : cases) {
    EXPECT_EQ(one_char(c.ch), c.codes) << "U+" << std::hex << static_cast<unsigned>(c.ch);
  }
}

struct NamedCase {
  const char* name;
  Codes codes;
};

TEST(KeyTranslation, KeysWithoutACharacterGiveZeroThenTheScanCode) {
  const NamedCase cases[] = {
      {"KEY_UP", {0, 72}},     {"KEY_DOWN", {0, 80}},   {"KEY_LEFT", {0, 75}},  {"KEY_RIGHT", {0, 77}},
      {"KEY_HOME", {0, 71}},   {"KEY_END", {0, 79}},    {"KEY_PPAGE", {0, 73}}, {"KEY_NPAGE", {0, 81}},
      {"KEY_IC", {0, 82}},     {"KEY_DC", {0, 83}},     {"KEY_F(1)", {0, 59}},  {"KEY_F(10)", {0, 68}},
      {"KEY_F(11)", {0, 133}}, {"KEY_F(12)", {0, 134}}, {"KEY_F(13)", {0, 84}},  // Shift+F1
      {"KEY_BTAB", {0, 15}},   {"kUP5", {0, 141}},      {"kLFT5", {0, 115}},     // Ctrl
      {"kRIT3", {0, 77}},      {"kDN", {0, 80}},                                 // Alt, Shift: the plain key
      {"KEY_A1", {0, 71}},     {"KEY_C3", {0, 81}},     {"kpDOT", {0, 83}},      // keypad
      {"KEY_ENTER", {13}},     {"KEY_BACKSPACE", {8}},  {"kpADD", {'+'}},       {"KEY_F(40)", {}},
      {"KEY_MOUSE", {}},       {"kUP9x", {}},  // no PC key
  };
  for (const NamedCase& c : cases) EXPECT_EQ(one_named(c.name), c.codes) << c.name;
}

TEST(KeyTranslation, AltCombinationsUseTheKeysScanCode) {
  const CharCase cases[] = {
      {'q', {0, 16}}, {'p', {0, 25}},  {'a', {0, 30}},  {'l', {0, 38}},  {'z', {0, 44}},  {'m', {0, 50}},
      {'X', {0, 45}}, {'1', {0, 120}}, {'9', {0, 128}}, {'0', {0, 129}}, {'-', {0, 130}}, {'=', {0, 131}},
  };
  for (const CharCase& c : cases) {
    EXPECT_EQ(translate({TerminalKey::character(27), TerminalKey::character(c.ch)}), c.codes)
        << static_cast<char>(c.ch);
  }
}

TEST(KeyTranslation, EscNotFollowedByAnAltKeyStaysEsc) {
  auto esc = TerminalKey::character(27);
  EXPECT_EQ(translate({esc}), (Codes{27}));
  EXPECT_EQ(translate({esc, esc}), (Codes{27, 27}));
  EXPECT_EQ(translate({esc, TerminalKey::character('\r')}), (Codes{27, 13}));
  EXPECT_EQ(translate({esc, TerminalKey::named("KEY_UP")}), (Codes{27, 0, 72}));
  // Alt takes only the next key: the rest is typed as it is.
  EXPECT_EQ(translate({esc, TerminalKey::character('a'), TerminalKey::character('b')}), (Codes{0, 30, 'b'}));
}

TEST(KeyTranslation, UnknownEscapeSequencesAreDroppedWhole) {
  auto keys = [](std::string_view text) {
    std::vector<TerminalKey> burst;
    // Without the step through unsigned char, a byte from 0x80 up would become a huge char32_t
    // where char is signed.
    for (char c : text) burst.push_back(TerminalKey::character(static_cast<unsigned char>(c)));
    return translate_keys(burst);
  };
  // The sequence runs to its final letter A, so only x is left to be typed.
  EXPECT_EQ(keys("\033[1;9Ax"), (Codes{'x'}));
  EXPECT_EQ(keys("\033OXy"), (Codes{'y'}));
  // Not complete in the burst: read as Alt combinations and keys.
  EXPECT_EQ(keys("\033O"), (Codes{0, 24}));
  EXPECT_EQ(keys("\033["), (Codes{0, 26}));
}

}  // namespace
}  // namespace lum::testing
