#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/hash_mixer.h"
#include "platform/linear_probing.h"
#include "platform/prefetch.h"

// Keys to 32-bit ids by open addressing: one slot fetch for most look-ups,
// the key beside the id so that a probe needs nothing else. The room, taken
// at the first key, doubles whenever the table would be fuller than
// `kFullTenths` tenths.

namespace lum {

// The hash of a 64-bit key.
struct MixedKey {
  std::uint64_t operator()(std::uint64_t key) const { return mix_bits(key); }
};

template <class Key, class Hash = MixedKey, int kFullTenths = 5>
class OpenTable {
 public:
  using Id = std::uint32_t;
  static constexpr Id kNone = UINT32_MAX;

  Id find(const Key& key) const {
    if (slots_.empty()) return kNone;
    return slots_[slot_of(key)].id;
  }
  // The id held for the key, else `id`, now held.
  Id add(const Key& key, Id id) {
    if (slots_.empty()) slots_.assign(kFirstRoom, Slot{});
    Slot& slot = slots_[slot_of(key)];
    if (slot.id != kNone) return slot.id;
    slot = {key, id};
    if (++held_ * 10 > slots_.size() * kFullTenths) reserve(held_);
    return id;
  }
  // Room for `keys` without growing (the room only ever grows).
  void reserve(std::size_t keys) {
    std::size_t room = slots_.empty() ? kFirstRoom : slots_.size();
    while (room * kFullTenths < keys * 10 + 10) room *= 2;
    if (room == slots_.size()) return;
    std::vector<Slot> old(room);
    old.swap(slots_);
    for (const Slot& held : old) {
      if (held.id == kNone) continue;
      slots_[probe(Hash{}(held.key), room, [&](std::size_t s) { return slots_[s].id == kNone; })] = held;
    }
  }
  // Asks for the key's slot without waiting for it.
  void prefetch(const Key& key) const {
    if (!slots_.empty()) lum::prefetch(&slots_[home_slot(Hash{}(key), slots_.size())]);
  }
  // Every key held and its id, in no order.
  template <class Visit>
  void for_each(Visit&& visit) const {
    for (const Slot& slot : slots_) {
      if (slot.id != kNone) visit(slot.key, slot.id);
    }
  }
  // Lets go of the room.
  void clear() {
    std::vector<Slot>().swap(slots_);
    held_ = 0;
  }

 private:
  struct Slot {
    Key key{};
    Id id = kNone;
  };
  static constexpr std::size_t kFirstRoom = 1024;

  // The key's slot, else the free one where it would go.
  std::size_t slot_of(const Key& key) const {
    return probe(Hash{}(key), slots_.size(),
                 [&](std::size_t s) { return slots_[s].id == kNone || slots_[s].key == key; });
  }

  std::vector<Slot> slots_;
  std::size_t held_ = 0;
};

// 64-bit keys (numbers, pairs of ids) to ids, at most half full.
using IdTable = OpenTable<std::uint64_t>;

}  // namespace lum
