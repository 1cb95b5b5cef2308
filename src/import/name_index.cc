#include "import/name_index.h"

#include <algorithm>
#include <functional>

#include "import/gedcom_text.h"

namespace lum {

void NameIndex::add_line(std::string_view line) {
  text_.append(line);
  offsets_.push_back(text_.size());
}

std::size_t NameIndex::slot_of(std::string_view text, std::size_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  const std::uint32_t tag = tag_of(hash);
  std::size_t slot = hash & mask;
  for (;;) {
    const Slot& at = slots_[slot];
    if (at.first_line_plus_one == 0) return slot;
    if ((at.tag & ~kRepeated) == tag && line(at.first_line_plus_one - 1) == text) return slot;
    slot = (slot + 1) & mask;
  }
}

void NameIndex::build() {
  built_ = true;
  const std::size_t lines = line_count();
  std::size_t capacity = 2;
  while (capacity < 2 * lines) capacity *= 2;
  slots_.assign(capacity, Slot{});
  for (std::size_t n = 0; n < lines; ++n) {
    std::size_t hash = std::hash<std::string_view>{}(line(n));
    Slot& slot = slots_[slot_of(line(n), hash)];
    if (slot.first_line_plus_one == 0) {
      slot = Slot{n + 1, tag_of(hash)};
    } else {
      slot.tag |= kRepeated;
      repeats_.emplace_back(slot.first_line_plus_one - 1, n);
    }
  }
  // Grouped by first line; within a group the later lines stay ascending.
  std::stable_sort(repeats_.begin(), repeats_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::size_t NameIndex::repeated_line_from(std::size_t first) const {
  auto at_or_after = std::lower_bound(repeats_.begin(), repeats_.end(), std::make_pair(first, position_));
  return at_or_after != repeats_.end() && at_or_after->first == first ? at_or_after->second : first;
}

NameIndex::Found NameIndex::lookup(std::string_view sought) {
  if (!built_) build();
  const std::size_t lines = line_count();
  // An empty index: nothing to find, and nothing is read.
  if (lines == 0) return {};
  const Slot& slot = slots_[slot_of(sought, std::hash<std::string_view>{}(sought))];
  if (slot.first_line_plus_one == 0) {
    // The reading gives up right after reading the first line once more.
    position_ = 1;
    return {};
  }
  // The first line at or after the read position, else the first of all.
  std::size_t hit = slot.first_line_plus_one - 1;
  if (hit < position_ && (slot.tag & kRepeated) != 0) hit = repeated_line_from(hit);

  Found found{true, {}};
  position_ = hit + 1;
  if (position_ < lines && begins_with(line(position_), "1 NAME")) {
    found.name = cut_after(line(position_), 7);
    ++position_;
  }
  return found;
}

}  // namespace lum
