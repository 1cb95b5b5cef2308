#include "platform/utf8.h"

#include <cstdint>

#include "platform/byte_words.h"

namespace lum {

bool all_ascii(std::string_view bytes) {
  // Words of eight bytes, four at a time, their high bits gathered with no
  // branch: a record costs a few dozen instructions.
  std::uint64_t high = 0;
  std::size_t at = 0;
  for (; at + 32 <= bytes.size(); at += 32) {
    high |= load_word(bytes.data() + at) | load_word(bytes.data() + at + 8) | load_word(bytes.data() + at + 16) |
            load_word(bytes.data() + at + 24);
  }
  for (; at + 8 <= bytes.size(); at += 8) high |= load_word(bytes.data() + at);
  for (; at < bytes.size(); ++at) high |= static_cast<unsigned char>(bytes[at]);
  return high_bits(high) == 0;
}

std::size_t valid_utf8_sequence(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(at);
  // The second byte's range carries the shortest-form, surrogate and
  // U+10FFFF limits; every further byte is a plain continuation.
  const std::size_t length = utf8_sequence_length(lead);
  if (length == 0) return 0;  // ASCII, a continuation byte, C0, C1 or F5 to FF
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead == 0xE0) low = 0xA0;   // shorter forms below U+0800
  if (lead == 0xED) high = 0x9F;  // surrogates U+D800 to U+DFFF
  if (lead == 0xF0) low = 0x90;   // shorter forms below U+10000
  if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  if (bytes.size() - at < length) return 0;
  const unsigned char second = byte(at + 1);
  if (second < low || second > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!is_utf8_continuation(byte(at + i))) return 0;
  }
  return length;
}

bool valid_utf8(std::string_view bytes) {
  const std::size_t size = bytes.size();
  std::size_t at = skip_ascii(bytes, 0);
  while (at < size) {
    const std::size_t length = valid_utf8_sequence(bytes, at);
    if (length == 0) return false;
    at = skip_ascii(bytes, at + length);
  }
  return true;
}

}  // namespace lum
