#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "import/line_index.h"

namespace lum {

// The look-ups of passes 2 and 3 (a husband's or wife's name, a child's
// family) read tables far larger than the caches, each at a random place,
// and would wait for each fetch in turn. The pass before reads the same
// lines: it notes the hash of each text to be sought, in order, and the
// pass that seeks them fetches, before each look-up, the slot of the text
// sought kSlotsAhead look-ups later and the line named by the slot of the
// one kLinesAhead later, so that the fetches overlap the work between.
// Only a hint: nothing a look-up finds depends on it, and a look-up that
// the pass before did not foresee costs nothing but fetches in vain.
class LookupsAhead {
 public:
  // The pass before: a text that will be sought.
  void note(std::string_view sought) { hashes_.push_back(static_cast<std::uint32_t>(LineIndex::hash_of(sought))); }

  // Before each look-up in `index`, in the order noted.
  void before_lookup(const LineIndex& index) {
    if (next_ + kSlotsAhead < hashes_.size()) index.fetch_early(hashes_[next_ + kSlotsAhead], false);
    if (next_ + kLinesAhead < hashes_.size()) index.fetch_early(hashes_[next_ + kLinesAhead], true);
    ++next_;
  }

 private:
  static constexpr std::size_t kSlotsAhead = 16;
  static constexpr std::size_t kLinesAhead = 8;

  std::vector<std::uint32_t> hashes_;
  std::size_t next_ = 0;
};

}  // namespace lum
