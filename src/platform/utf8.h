#pragma once

#include <cstddef>
#include <string_view>

// The byte shapes of UTF-8, for the code that cuts, checks and writes it.

namespace lum {

// 0x80 to 0xBF: a byte that continues a character.
inline bool is_utf8_continuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

// The bytes of the character that a lead byte begins (0xC2–0xDF two, 0xE0–0xEF
// three, 0xF0–0xF4 four); 0 for any byte that begins no character of more
// than one byte.
inline std::size_t utf8_sequence_length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The UTF-8 bytes of a code point below 0x110000 into `out` (room for 4);
// gives their count.
inline std::size_t encode_utf8(char32_t code_point, char* out) {
  auto byte = [](char32_t value) { return static_cast<char>(static_cast<unsigned char>(value)); };
  if (code_point < 0x80) {
    out[0] = byte(code_point);
    return 1;
  }
  if (code_point < 0x800) {
    out[0] = byte(0xC0 | code_point >> 6);
    out[1] = byte(0x80 | (code_point & 0x3F));
    return 2;
  }
  if (code_point < 0x10000) {
    out[0] = byte(0xE0 | code_point >> 12);
    out[1] = byte(0x80 | (code_point >> 6 & 0x3F));
    out[2] = byte(0x80 | (code_point & 0x3F));
    return 3;
  }
  out[0] = byte(0xF0 | code_point >> 18);
  out[1] = byte(0x80 | (code_point >> 12 & 0x3F));
  out[2] = byte(0x80 | (code_point >> 6 & 0x3F));
  out[3] = byte(0x80 | (code_point & 0x3F));
  return 4;
}

// The code point of one whole, valid character (as valid_utf8_sequence finds one).
inline char32_t utf8_code_point(std::string_view character) {
  const auto lead = static_cast<unsigned char>(character.front());
  char32_t code = character.size() == 1 ? lead : lead & (0x7F >> character.size());
  for (std::size_t k = 1; k < character.size(); ++k)
    code = code << 6 | (static_cast<unsigned char>(character[k]) & 0x3F);
  return code;
}

// True when every byte is below 128.
bool all_ascii(std::string_view bytes);

// The length of the valid UTF-8 character (shortest form, no surrogate,
// nothing beyond U+10FFFF) of more than one byte that begins at `at`; 0 when
// none does.
std::size_t valid_utf8_sequence(std::string_view bytes, std::size_t at);

// True when the bytes are UTF-8 in shortest forms, with no surrogate and
// nothing beyond U+10FFFF.
bool valid_utf8(std::string_view bytes);

}  // namespace lum
