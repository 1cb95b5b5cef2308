#include "platform/hash_mixer.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/linear_probing.h"

namespace lum {
namespace {

// The keys the tables meet: numbers that differ in their last digits only
// (in the high bytes of a little-endian key) and cross-references that
// differ in one character. Their home slots in a table of 1024 must spread:
// no slot takes many times its share, and none of the keys shares a hash.
TEST(HashMixer, KeysThatDifferInAFewBytesSpreadOverTheLowBits) {
  constexpr std::size_t kSlots = 1024;
  constexpr std::size_t kKeys = 4 * kSlots;
  std::vector<std::uint64_t> numbers;
  std::vector<std::uint64_t> texts;
  for (std::uint64_t i = 0; i < kKeys; ++i) {
    numbers.push_back(mix_bits((i << 40) | 0x303030));
    texts.push_back(hash_text("@I" + std::to_string(i) + "@"));
  }
  for (const std::vector<std::uint64_t>* hashes : {&numbers, &texts}) {
    EXPECT_EQ(std::set<std::uint64_t>(hashes->begin(), hashes->end()).size(), kKeys);
    std::vector<int> per_slot(kSlots);
    for (std::uint64_t hash : *hashes) ++per_slot[home_slot(hash, kSlots)];
    EXPECT_LE(*std::max_element(per_slot.begin(), per_slot.end()), 16);  // 4 on average
  }
}

// A text's hash is its bytes' alone: the same bytes anywhere in memory give
// the same hash (read from an allocation of exactly their size, so that a
// read past the end shows under the sanitizers), and a change of any one
// byte, or of the length, gives another, for every length the word-sized
// reads treat apart.
TEST(HashMixer, ATextsHashChangesWithEachOfItsBytesAndItsLength) {
  std::set<std::uint64_t> every_length;
  for (std::size_t length = 0; length <= 40; ++length) {
    std::string text;
    for (std::size_t k = 0; k < length; ++k) text += static_cast<char>('a' + k % 26);
    const std::uint64_t hash = hash_text(text);
    std::unique_ptr<char[]> exact(new char[std::max<std::size_t>(length, 1)]);
    std::copy(text.begin(), text.end(), exact.get());
    EXPECT_EQ(hash_text(std::string_view(exact.get(), length)), hash) << length;
    every_length.insert(hash);
    for (std::size_t k = 0; k < length; ++k) {
      std::string changed = text;
      changed[k] = static_cast<char>(changed[k] ^ 0x01);
      EXPECT_NE(hash_text(changed), hash) << length << " " << k;
    }
    EXPECT_NE(hash_text(text + '\0'), hash) << length;
  }
  EXPECT_EQ(every_length.size(), 41u);
}

// A probe goes on from the home slot, round past the last slot to the first.
TEST(LinearProbing, AProbeGoesRoundFromTheLastSlotToTheFirst) {
  const std::vector<bool> taken = {false, true, true, false, false, false, true, true};
  auto free = [&](std::size_t slot) { return !taken[slot]; };
  EXPECT_EQ(probe(6, taken.size(), free), 0u);
  EXPECT_EQ(probe(8 + 1, taken.size(), free), 3u);  // only the low bits choose the home
  EXPECT_EQ(probe(4, taken.size(), free), 4u);
  EXPECT_EQ(home_slot(15, taken.size()), 7u);
}

}  // namespace
}  // namespace lum
