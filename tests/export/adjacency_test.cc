#include "export/adjacency.h"

#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace lum {
namespace {

using Id = Adjacency::Id;
using Pairs = std::vector<std::pair<Id, Id>>;

Adjacency built(std::size_t groups, const Pairs& pairs) {
  Adjacency lists;
  lists.build(groups, [&](auto add) {
    for (const auto& [group, id] : pairs) add(group, id);
  });
  return lists;
}

std::vector<std::vector<Id>> lists_of(const Adjacency& lists) {
  std::vector<std::vector<Id>> out;
  for (std::size_t g = 0; g < lists.groups(); ++g) out.emplace_back(lists.of(g).begin(), lists.of(g).end());
  return out;
}

// Each group's ids in the order the pairs came, empty groups among them,
// the last one included.
TEST(Adjacency, EachGroupKeepsItsIdsInTheOrderTheyCame) {
  const Adjacency lists = built(4, {{2, 7}, {0, 3}, {2, 1}, {0, 3}, {2, 7}, {0, 9}});
  EXPECT_EQ(lists_of(lists), (std::vector<std::vector<Id>>{{3, 3, 9}, {}, {7, 1, 7}, {}}));
  EXPECT_EQ(lists.size(), 6u);
  EXPECT_EQ(lists_of(built(3, {})), (std::vector<std::vector<Id>>{{}, {}, {}}));
  EXPECT_EQ(built(0, {}).groups(), 0u);
}

// An id repeated in one list stays at its first place only; in another
// list it is kept again.
TEST(Adjacency, KeepingTheFirstOfEachDropsRepeatsWithinAListOnly) {
  Adjacency lists = built(4, {{2, 7}, {0, 3}, {2, 1}, {0, 3}, {2, 7}, {0, 9}, {3, 3}, {3, 3}});
  lists.keep_first_of_each(10);
  EXPECT_EQ(lists_of(lists), (std::vector<std::vector<Id>>{{3, 9}, {}, {7, 1}, {3}}));
  EXPECT_EQ(lists.size(), 5u);
}

}  // namespace
}  // namespace lum
