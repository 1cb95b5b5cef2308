#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Lists of ids by group (each family's children, each person's families),
// held end to end in one array behind one offset per group: two arrays,
// whatever the number of lists, and each list read in one run.

namespace lum {

class Adjacency {
 public:
  using Id = std::uint32_t;

  // Built by a counting sort of (group, id) pairs, which keeps their order
  // within each group. `each_pair(add)` must call add(group, id) for every
  // pair, in the same order each time: it runs twice, to count and to place.
  template <typename EachPair>
  void build(std::size_t groups, EachPair each_pair) {
    offsets_.assign(groups + 1, 0);
    each_pair([&](Id group, Id) { ++offsets_[std::size_t{group} + 1]; });
    for (std::size_t g = 0; g < groups; ++g) offsets_[g + 1] += offsets_[g];
    ids_.resize(offsets_[groups]);
    std::vector<Id> at(offsets_.begin(), offsets_.end() - 1);
    each_pair([&](Id group, Id id) { ids_[at[group]++] = id; });
  }

  // Keeps each id once in each list, at its first place; `ids` is one more
  // than the largest id.
  void keep_first_of_each(std::size_t ids);

  std::span<const Id> of(std::size_t group) const {
    return std::span<const Id>(ids_).subspan(offsets_[group], offsets_[group + 1] - offsets_[group]);
  }
  std::size_t groups() const { return offsets_.empty() ? 0 : offsets_.size() - 1; }
  std::size_t size() const { return ids_.size(); }

 private:
  std::vector<Id> offsets_;
  std::vector<Id> ids_;
};

}  // namespace lum
