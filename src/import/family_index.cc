#include "import/family_index.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <new>

namespace lum {
namespace {

std::size_t hash_of(std::string_view text) { return std::hash<std::string_view>{}(text); }

// Linear probing from the text's home slot: the slot holding the group whose
// text equals it, or the first empty slot. The table is never full, so an
// empty slot is always met.
template <typename GroupText>
std::size_t probe(const std::vector<std::uint32_t>& slots, std::string_view text,
                  GroupText group_text) {
  std::size_t mask = slots.size() - 1;
  for (std::size_t s = hash_of(text) & mask;; s = (s + 1) & mask) {
    if (slots[s] == 0 || group_text(slots[s] - 1) == text) return s;
  }
}

}  // namespace

FamilyIndex::FamilyIndex(std::vector<std::string> lines) {
  std::size_t total = 0;
  for (const std::string& l : lines) total += l.size();
  text_.reserve(total);
  starts_.reserve(lines.size() + 1);
  for (std::string& l : lines) {
    starts_.push_back(text_.size());
    text_ += l;
    std::string().swap(l);
  }
  starts_.push_back(text_.size());
  std::vector<std::string>().swap(lines);

  const std::size_t n = line_count();
  if (n >= std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  std::size_t capacity = 2;
  while (capacity < n + n / 2) capacity *= 2;
  slots_.assign(capacity, 0);

  // Group the lines by text: first the group of every line, then the line
  // numbers of each group in ascending order.
  std::vector<std::uint32_t> group_of_line(n);
  std::vector<std::uint32_t> first_line_of_group;
  std::vector<std::uint32_t> group_sizes;
  auto first_text = [&](std::size_t g) { return line(first_line_of_group[g]); };
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t s = probe(slots_, line(i), first_text);
    if (slots_[s] == 0) {
      first_line_of_group.push_back(static_cast<std::uint32_t>(i));
      group_sizes.push_back(0);
      slots_[s] = static_cast<std::uint32_t>(first_line_of_group.size());
    }
    group_of_line[i] = slots_[s] - 1;
    ++group_sizes[group_of_line[i]];
  }
  group_starts_.assign(group_sizes.size() + 1, 0);
  for (std::size_t g = 0; g < group_sizes.size(); ++g) {
    group_starts_[g + 1] = group_starts_[g] + group_sizes[g];
  }
  std::vector<std::uint32_t> next(group_starts_.begin(), group_starts_.end() - 1);
  lines_by_text_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    lines_by_text_[next[group_of_line[i]]++] = static_cast<std::uint32_t>(i);
  }
}

std::size_t FamilyIndex::slot_of(std::string_view text) const {
  return probe(slots_, text,
               [&](std::size_t g) { return line(lines_by_text_[group_starts_[g]]); });
}

// The on-disk reading meets the lines from the read position to the end, then
// all of them from the first: the first equal line at or after the position,
// else the first equal line of the file.
std::size_t FamilyIndex::first_match(std::string_view sought) const {
  std::size_t s = slot_of(sought);
  if (slots_[s] == 0) return line_count();
  std::size_t g = slots_[s] - 1;
  auto begin = lines_by_text_.begin() + static_cast<std::ptrdiff_t>(group_starts_[g]);
  auto end = lines_by_text_.begin() + static_cast<std::ptrdiff_t>(group_starts_[g + 1]);
  auto at = std::lower_bound(begin, end, static_cast<std::uint32_t>(position_));
  return at != end ? *at : *begin;
}

FamilyIndex::Parents FamilyIndex::lookup(std::string_view sought) {
  Parents parents;
  const std::size_t n = line_count();
  if (n == 0) return parents;
  std::size_t hit = first_match(sought);
  if (hit == n) {
    // Gave up after the first line of the third time round.
    position_ = n == 1 ? 0 : 1;
    return parents;
  }
  // Reaching the end reopens the file before the comparison.
  position_ = hit + 1 == n ? 0 : hit + 1;
  read_parent_entries(parents);
  return parents;
}

void FamilyIndex::read_parent_entries(Parents& parents) {
  const std::size_t n = line_count();
  int entries = 0;
  while (entries < 2) {
    if (position_ == n) {  // no "0 TRLR" at the end: ends the entries as it would
      position_ = 0;
      return;
    }
    std::string_view l = line(position_++);
    if (l.starts_with("0 TRLR")) {
      position_ = 0;
      return;
    }
    bool father = l.starts_with("1 F");
    if (!father && !l.starts_with("1 M")) break;
    std::string& entry = father ? parents.father_entry : parents.mother_entry;
    std::string& xref = father ? parents.father_xref : parents.mother_xref;
    entry = l;
    if (position_ == n) {  // an entry without its cross-reference line
      xref.clear();
      position_ = 0;
      return;
    }
    xref = line(position_++);
    ++entries;
  }
  if (position_ == n) position_ = 0;
}

}  // namespace lum
