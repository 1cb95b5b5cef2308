#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/byte_words.h"

// The one hash of every open table in the program: keys that differ in a few
// bytes only (numbers in their last digits, cross-references in their last
// characters) must land far apart, in the low bits a table's slot is taken
// from as much as in the high ones.

namespace lum {

// Every bit of the key into every bit of the result (a bijection, so that
// distinct 64-bit keys never share a hash).
constexpr std::uint64_t mix_bits(std::uint64_t key) {
  key ^= key >> 33;
  key *= 0xFF51AFD7ED558CCDull;
  key ^= key >> 33;
  key *= 0xC4CEB9FE1A85EC53ull;
  key ^= key >> 33;
  return key;
}

// A text's hash: its bytes folded in a word at a time, then mixed. The
// index lines hashed are short, so the end is read as one word that may
// overlap the last one folded (the length, folded first, keeps such texts
// apart) instead of byte by byte.
inline std::uint64_t hash_text(std::string_view text) {
  constexpr std::uint64_t kFold = 0x9E3779B97F4A7C15ull;
  const char* at = text.data();
  std::size_t rest = text.size();
  std::uint64_t hash = (rest + 1) * kFold;
  if (rest >= 8) {
    for (; rest > 8; rest -= 8, at += 8) hash = (hash ^ load_word(at)) * kFold;
    return mix_bits(hash ^ load_word(at + rest - 8));
  }
  std::uint64_t tail = 0;
  if (rest >= 4) {
    tail = std::uint64_t{load_word<std::uint32_t>(at)} << 32 | load_word<std::uint32_t>(at + rest - 4);
  } else if (rest > 0) {
    const auto byte = [&](std::size_t k) { return std::uint64_t{static_cast<unsigned char>(at[k])}; };
    tail = byte(0) << 16 | byte(rest / 2) << 8 | byte(rest - 1);
  }
  return mix_bits(hash ^ tail);
}

}  // namespace lum
