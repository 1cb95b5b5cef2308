#include "export/id_table.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace lum {
namespace {

// Keys that differ only in their high bytes (numbers in their last digits),
// far more than the first room holds: each finds its id, a key added again
// keeps its first id, and an absent key finds none, before and after the
// room grows and after it is reserved.
TEST(IdTable, EveryKeyFindsItsIdAsTheRoomGrows) {
  IdTable table;
  EXPECT_EQ(table.find(7), IdTable::kNone);
  table.prefetch(7);  // nothing to fetch yet
  constexpr std::uint32_t kKeys = 5000;
  auto key = [](std::uint32_t i) { return (std::uint64_t{i} << 40) | 0x303030; };
  for (std::uint32_t i = 0; i < kKeys; ++i) {
    ASSERT_EQ(table.add(key(i), i), i);
    if (i % 997 == 0) {
      for (std::uint32_t j = 0; j <= i; ++j) ASSERT_EQ(table.find(key(j)), j) << i;
    }
  }
  table.reserve(3 * kKeys);
  for (std::uint32_t i = 0; i < kKeys; ++i) {
    EXPECT_EQ(table.add(key(i), kKeys + i), i) << "the first id stays";
    EXPECT_EQ(table.find(key(i)), i);
  }
  EXPECT_EQ(table.find(key(kKeys)), IdTable::kNone);
  table.clear();
  EXPECT_EQ(table.find(key(1)), IdTable::kNone);
  EXPECT_EQ(table.add(key(1), 9), 9u);
}

}  // namespace
}  // namespace lum
