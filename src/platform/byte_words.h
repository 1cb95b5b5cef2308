#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Bytes tested a word at a time: eight bytes in one 64-bit word, tested in a
// few operations with no branch per byte. Text is mostly ASCII, and fields
// are mostly blanks where they are padded, so the import and the exports
// test words before they look at bytes. Every such trick is here, once.

namespace lum {

inline constexpr std::uint64_t kEveryByteOne = 0x0101010101010101ull;
inline constexpr std::uint64_t kEveryHighBit = 0x8080808080808080ull;

// The bytes from `at` in memory order, wherever they lie.
template <typename Word = std::uint64_t>
Word load_word(const char* at) {
  Word word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The byte `c` in every byte of a word.
constexpr std::uint64_t every_byte(unsigned char c) { return kEveryByteOne * c; }

// The high bit of every byte above 127.
template <typename Word>
constexpr Word high_bits(Word word) {
  return word & static_cast<Word>(kEveryHighBit);
}

// Non-zero exactly when some byte is below `limit` (at most 128): the high
// bit of the first such byte in memory order is set (on a little-endian
// machine; bytes after it may be marked falsely, through a borrow), and no
// byte from 128 up is ever marked.
constexpr std::uint64_t bytes_below(std::uint64_t word, unsigned char limit) {
  return (word - every_byte(limit)) & ~word & kEveryHighBit;
}

// The place (0 to 7, in memory order) of the first byte marked in a
// non-zero mark whose first mark is exact (bytes_below's on a
// little-endian machine).
constexpr std::size_t first_marked_byte(std::uint64_t marks) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
  } else {
    return static_cast<std::size_t>(std::countl_zero(marks)) / 8;
  }
}

// Where the first byte at or after `at` that is above 127 stands, or the
// size: sixteen bytes at a time, then eight, then one.
inline std::size_t skip_ascii(std::string_view bytes, std::size_t at) {
  while (at + 16 <= bytes.size()) {
    if (high_bits(load_word(bytes.data() + at) | load_word(bytes.data() + at + 8)) != 0) break;
    at += 16;
  }
  while (at + 8 <= bytes.size() && high_bits(load_word(bytes.data() + at)) == 0) at += 8;
  while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80) ++at;
  return at;
}

}  // namespace lum
