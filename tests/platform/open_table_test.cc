#include "platform/open_table.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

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

// A key wider than a word (as the import's short cross-references), all
// keys sharing one of three hashes, a table kept fuller: every key keeps
// its id through the growth, and for_each visits each key once with its id.
TEST(OpenTable, WideKeysKeepTheirIdsAndAreEachVisitedOnce) {
  using Key = std::array<char, 12>;
  struct Hash {
    std::uint64_t operator()(const Key& key) const {
      std::uint64_t head = 0;
      std::memcpy(&head, key.data(), sizeof head);
      return mix_bits(head);
    }
  };
  OpenTable<Key, Hash, 8> table;
  auto key = [](std::uint32_t i) {
    Key k{};
    std::memcpy(k.data() + 8, &i, sizeof i);  // past the bytes hashed: keys that share a hash
    k[0] = static_cast<char>(i % 3);
    return k;
  };
  constexpr std::uint32_t kKeys = 3000;
  table.reserve(100);
  for (std::uint32_t i = 0; i < kKeys; ++i) ASSERT_EQ(table.add(key(i), i), i);
  for (std::uint32_t i = 0; i < kKeys; ++i) EXPECT_EQ(table.find(key(i)), i);
  EXPECT_EQ(table.find(key(kKeys)), (OpenTable<Key, Hash, 8>::kNone));
  std::vector<int> visits(kKeys);
  table.for_each([&](const Key& k, std::uint32_t id) {
    ASSERT_LT(id, kKeys);
    EXPECT_EQ(k, key(id));
    ++visits[id];
  });
  for (std::uint32_t i = 0; i < kKeys; ++i) EXPECT_EQ(visits[i], 1) << i;
}

}  // namespace
}  // namespace lum
