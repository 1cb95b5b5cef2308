#include "import/name_index.h"

#include <algorithm>
#include <functional>

#include "import/gedcom_text.h"

namespace lum {

void NameIndex::add_line(std::string_view line) {
  text_.append(line);
  offsets_.push_back(text_.size());
}

std::size_t NameIndex::slot_of(std::string_view text) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = std::hash<std::string_view>{}(text) & mask;
  while (slots_[slot] != kEmpty) {
    std::size_t group = slots_[slot] - 1;
    if (line(by_group_[group_begin_[group]]) == text) return slot;
    slot = (slot + 1) & mask;
  }
  return slot;
}

std::size_t NameIndex::group_of(std::string_view text) const {
  std::size_t slot = slot_of(text);
  return slots_[slot] == kEmpty ? group_begin_.size() - 1 : slots_[slot] - 1;
}

void NameIndex::build() {
  built_ = true;
  const std::size_t lines = line_count();
  std::size_t capacity = 2;
  while (capacity < 2 * lines) capacity *= 2;
  slots_.assign(capacity, kEmpty);

  // The group of every line, groups numbered by first occurrence. While
  // groups are found, group g's first line stands in by_group_[g] (and
  // group_begin_[g] is g), which is what slot_of compares against.
  std::vector<std::size_t> line_group(lines);
  by_group_.assign(lines, 0);
  for (std::size_t n = 0; n < lines; ++n) {
    std::size_t slot = slot_of(line(n));
    if (slots_[slot] == kEmpty) {
      std::size_t group = group_begin_.size();
      group_begin_.push_back(group);
      by_group_[group] = n;
      slots_[slot] = group + 1;
    }
    line_group[n] = slots_[slot] - 1;
  }
  const std::size_t groups = group_begin_.size();
  std::vector<std::size_t> size(groups, 0);
  for (std::size_t g : line_group) ++size[g];
  group_begin_.assign(groups + 1, 0);
  for (std::size_t g = 0; g < groups; ++g) group_begin_[g + 1] = group_begin_[g] + size[g];
  // `size` now serves as each group's next free place.
  std::copy(group_begin_.begin(), group_begin_.end() - 1, size.begin());
  for (std::size_t n = 0; n < lines; ++n) by_group_[size[line_group[n]]++] = n;
}

NameIndex::Found NameIndex::lookup(std::string_view sought) {
  if (!built_) build();
  const std::size_t lines = line_count();
  // An empty index: nothing to find, and nothing is read.
  if (lines == 0) return {};
  std::size_t group = group_of(sought);
  if (group == group_begin_.size() - 1) {
    // The reading gives up right after reading the first line once more.
    position_ = 1;
    return {};
  }
  auto first = by_group_.begin() + static_cast<std::ptrdiff_t>(group_begin_[group]);
  auto last = by_group_.begin() + static_cast<std::ptrdiff_t>(group_begin_[group + 1]);
  auto at_or_after = std::lower_bound(first, last, position_);
  std::size_t hit = at_or_after != last ? *at_or_after : *first;

  Found found{true, {}};
  position_ = hit + 1;
  if (position_ < lines && begins_with(line(position_), "1 NAME")) {
    found.name = cut_after(line(position_), 7);
    ++position_;
  }
  return found;
}

}  // namespace lum
