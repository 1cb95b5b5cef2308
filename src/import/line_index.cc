#include "import/line_index.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <new>

namespace lum {
namespace {

std::size_t hash_of(std::string_view text) { return std::hash<std::string_view>{}(text); }

}  // namespace

void LineIndex::add_line(std::string_view line) {
  text_.append(line);
  offsets_.push_back(text_.size());
}

std::size_t LineIndex::slot_of(std::string_view text, std::size_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  const std::uint32_t tag = tag_of(hash);
  for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
    const Slot& at = slots_[s];
    if (at.first_line_plus_one == 0) return s;
    if ((at.tag & ~kRepeated) == tag && line(at.first_line_plus_one - 1) == text) return s;
  }
}

void LineIndex::build() {
  built_ = true;
  const std::size_t lines = line_count();
  if (lines >= std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  // At most half full, so that probes stay short.
  std::size_t capacity = 2;
  while (capacity < 2 * lines) capacity *= 2;
  slots_.assign(capacity, Slot{});
  // The lines' home slots lie at random in a table far larger than the
  // caches: each hash is taken some lines ahead and its slot fetched early,
  // so that the fetches overlap instead of waiting one after another.
  constexpr std::size_t kAhead = 16;
  std::size_t hashes[kAhead];
  auto fetch_ahead = [&](std::size_t n) {
    hashes[n % kAhead] = hash_of(line(n));
    __builtin_prefetch(&slots_[hashes[n % kAhead] & (capacity - 1)]);
  };
  for (std::size_t n = 0; n < std::min(kAhead, lines); ++n) fetch_ahead(n);
  for (std::size_t n = 0; n < lines; ++n) {
    const std::size_t hash = hashes[n % kAhead];
    if (n + kAhead < lines) fetch_ahead(n + kAhead);
    Slot& slot = slots_[slot_of(line(n), hash)];
    if (slot.first_line_plus_one == 0) {
      slot = Slot{static_cast<std::uint32_t>(n + 1), tag_of(hash)};
    } else {
      slot.tag |= kRepeated;
      repeats_.emplace_back(slot.first_line_plus_one - 1, static_cast<std::uint32_t>(n));
    }
  }
  // Grouped by first line; within a group the later lines stay ascending.
  std::stable_sort(repeats_.begin(), repeats_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::size_t LineIndex::repeated_line_from(std::size_t first, std::size_t from) const {
  const std::pair<std::uint32_t, std::uint32_t> key(static_cast<std::uint32_t>(first),
                                                    static_cast<std::uint32_t>(from));
  auto at_or_after = std::lower_bound(repeats_.begin(), repeats_.end(), key);
  return at_or_after != repeats_.end() && at_or_after->first == first ? at_or_after->second : first;
}

std::size_t LineIndex::find(std::string_view text, std::size_t from) {
  if (!built_) build();
  if (line_count() == 0) return kNone;
  const Slot& slot = slots_[slot_of(text, hash_of(text))];
  if (slot.first_line_plus_one == 0) return kNone;
  const std::size_t first = slot.first_line_plus_one - 1;
  if (first >= from || (slot.tag & kRepeated) == 0) return first;
  return repeated_line_from(first, from);
}

}  // namespace lum
