#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/hash_mixer.h"
#include "platform/linear_probing.h"

// 64-bit keys to 32-bit ids by open addressing: one slot fetch for most
// look-ups, the key beside the id so that a probe needs nothing else. The
// room, taken at the first key, doubles whenever it is half full.

namespace lum {

class IdTable {
 public:
  using Id = std::uint32_t;
  static constexpr Id kNone = UINT32_MAX;

  Id find(std::uint64_t key) const {
    if (slots_.empty()) return kNone;
    return slots_[slot_of(key)].id;
  }
  // The id held for the key, else `id`, now held.
  Id add(std::uint64_t key, Id id);
  // Room for `keys` without growing (the room only ever grows).
  void reserve(std::size_t keys);
  // Asks for the key's slot without waiting for it.
  void prefetch(std::uint64_t key) const;
  // Lets go of the room.
  void clear() { std::vector<Slot>().swap(slots_); held_ = 0; }

 private:
  struct Slot {
    std::uint64_t key = 0;
    Id id = kNone;
  };
  static constexpr std::size_t kFirstRoom = 1024;

  // The key's slot, else the free one where it would go.
  std::size_t slot_of(std::uint64_t key) const {
    return probe(mix_bits(key), slots_.size(),
                 [&](std::size_t slot) { return slots_[slot].id == kNone || slots_[slot].key == key; });
  }
  void place(const Slot& held);
  void grow();

  std::vector<Slot> slots_;
  std::size_t held_ = 0;
};

// Asks for the cache line of `at` without waiting for it.
inline void prefetch(const void* at) {
#if defined(__GNUC__)
  __builtin_prefetch(at);
  // An effect the compiler must keep: else it may take a function that only
  // fetches ahead for one that does nothing, and drop the calls to it.
  asm volatile("" : : "r"(at));
#else
  (void)at;
#endif
}

}  // namespace lum
