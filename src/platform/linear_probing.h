#pragma once

#include <cstddef>
#include <cstdint>

// The probing every open table of the program shares: a key's home slot is
// taken from the low bits of its hash (see hash_mixer.h), and a look-up goes
// on slot by slot from there, round to the first after the last, so that
// the slots it reads follow one another in memory.

namespace lum {

// The first slot, from the home slot of `hash` on, for which `ends(slot)`
// holds (the key's own slot or a free one). `size` is a power of two, and
// some slot must end the probe (a table is never full).
template <class Ends>
std::size_t probe(std::uint64_t hash, std::size_t size, Ends&& ends) {
  const std::size_t mask = size - 1;
  for (std::size_t slot = static_cast<std::size_t>(hash) & mask;; slot = (slot + 1) & mask) {
    if (ends(slot)) return slot;
  }
}

// The home slot of `hash` in a table of `size` slots (a power of two).
inline std::size_t home_slot(std::uint64_t hash, std::size_t size) {
  return static_cast<std::size_t>(hash) & (size - 1);
}

}  // namespace lum
