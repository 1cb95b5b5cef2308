#include "export/adjacency.h"

#include <limits>

namespace lum {

void Adjacency::keep_first_of_each(std::size_t ids) {
  constexpr Id kNoGroup = std::numeric_limits<Id>::max();
  // The last group each id was kept in: the lists are read in group order.
  std::vector<Id> last_group(ids, kNoGroup);
  std::size_t out = 0;
  const std::size_t count = groups();
  for (std::size_t g = 0; g < count; ++g) {
    const std::size_t begin = offsets_[g];
    const std::size_t end = offsets_[g + 1];
    offsets_[g] = static_cast<Id>(out);
    for (std::size_t i = begin; i < end; ++i) {
      const Id id = ids_[i];
      if (last_group[id] == g) continue;
      last_group[id] = static_cast<Id>(g);
      ids_[out++] = id;
    }
  }
  if (count > 0) offsets_[count] = static_cast<Id>(out);
  ids_.resize(out);
  ids_.shrink_to_fit();
}

}  // namespace lum
