#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Turns what the terminal's keyboard delivers (characters and named curses
// keys) into PC key codes. Pure, so that every mapping is tested without a
// terminal.

namespace lum {

struct TerminalKey {
  char32_t ch = 0;   // the character typed, when name is empty
  std::string name;  // a key without a character, as curses names it: "KEY_UP", "KEY_F(1)", "kUP5"

  static TerminalKey character(char32_t c) { return TerminalKey{c, {}}; }
  static TerminalKey named(std::string key_name) { return TerminalKey{0, std::move(key_name)}; }
};

// The PC scan code of Alt with this character (letters in either case,
// digits and the punctuation keys of the main block), or 0 when the PC has
// no such combination.
std::uint8_t alt_scan_code(char32_t ch);

// The key codes of the keys read in one go. An Esc followed at once by a
// character of an Alt combination is that Alt key; an Esc followed by the
// rest of an escape sequence that the terminal's description lacks is
// dropped whole. Keys with no PC code give nothing.
std::vector<std::uint8_t> translate_keys(std::span<const TerminalKey> burst);

}  // namespace lum
