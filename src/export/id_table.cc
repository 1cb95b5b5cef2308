#include "export/id_table.h"

namespace lum {

IdTable::Id IdTable::add(std::uint64_t key, Id id) {
  if (slots_.empty()) slots_.assign(kFirstRoom, Slot{});
  Slot& slot = slots_[slot_of(key)];
  if (slot.id != kNone) return slot.id;
  slot = {key, id};
  if (++held_ * 2 > slots_.size()) grow();
  return id;
}

void IdTable::reserve(std::size_t keys) {
  std::size_t room = slots_.empty() ? kFirstRoom : slots_.size();
  while (room < keys * 2 + 2) room *= 2;
  if (room == slots_.size()) return;
  std::vector<Slot> old(room);
  old.swap(slots_);
  for (const Slot& held : old) {
    if (held.id != kNone) place(held);
  }
}

void IdTable::prefetch(std::uint64_t key) const {
  if (!slots_.empty()) lum::prefetch(&slots_[home_slot(mix_bits(key), slots_.size())]);
}

void IdTable::place(const Slot& held) {
  slots_[probe(mix_bits(held.key), slots_.size(), [&](std::size_t slot) { return slots_[slot].id == kNone; })] = held;
}

void IdTable::grow() { reserve(held_); }

}  // namespace lum
