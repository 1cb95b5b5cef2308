#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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
    for (std::size_t slot = slot_of(key);; slot = (slot + 1) & mask()) {
      if (slots_[slot].id == kNone || slots_[slot].key == key) return slots_[slot].id;
    }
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

  // Keys that differ mostly in some bytes (numbers in their last digits):
  // every bit is mixed into every other before the slot is taken.
  std::size_t slot_of(std::uint64_t key) const {
    key ^= key >> 33;
    key *= 0xFF51AFD7ED558CCDull;
    key ^= key >> 33;
    key *= 0xC4CEB9FE1A85EC53ull;
    key ^= key >> 33;
    return static_cast<std::size_t>(key) & mask();
  }
  std::size_t mask() const { return slots_.size() - 1; }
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
