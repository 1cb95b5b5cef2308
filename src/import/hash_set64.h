#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace lum {

// A set of 64-bit hashes (of cross-references, of pairs of them): open
// addressing, at most half full. Two texts alike by their 64-bit hash by
// chance are not to be expected among the few million a file can hold.
class HashSet64 {
 public:
  void insert(std::uint64_t hash) {
    hash = stored(hash);
    if (2 * (used_ + 1) > slots_.size()) grow();
    std::uint64_t& slot = slots_[slot_of(hash)];
    if (slot == 0) {
      slot = hash;
      ++used_;
    }
  }
  bool contains(std::uint64_t hash) const {
    if (slots_.empty()) return false;
    hash = stored(hash);
    return slots_[slot_of(hash)] == hash;
  }

  // A cross-reference's bytes eight at a time (most are shorter), mixed
  // with its length: a multiplication and a shift for each eight.
  static std::uint64_t hash_of(std::string_view text) {
    std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ text.size();
    const char* p = text.data();
    std::size_t n = text.size();
    for (; n >= 8; p += 8, n -= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      hash = mix(hash, word);
    }
    if (n >= 4) {
      // Two loads that overlap hold every byte.
      std::uint32_t head, tail;
      std::memcpy(&head, p, 4);
      std::memcpy(&tail, p + n - 4, 4);
      hash = mix(hash, head | static_cast<std::uint64_t>(tail) << 32);
    } else if (n > 0) {
      const auto byte = [p](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])); };
      hash = mix(hash, byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16);
    }
    return hash;
  }
  // Two hashes as one, in their order (a child's and a family's).
  static std::uint64_t pair_of(std::uint64_t first, std::uint64_t second) {
    const std::uint64_t hash = first * 0x9E3779B97F4A7C15ull ^ second;
    return hash ^ (hash >> 32);
  }

 private:
  static std::uint64_t mix(std::uint64_t hash, std::uint64_t word) {
    hash = (hash ^ word) * 0xff51afd7ed558ccdull;
    return hash ^ (hash >> 32);
  }
  static std::uint64_t stored(std::uint64_t hash) { return hash == 0 ? 1 : hash; }  // 0 marks a free slot
  // Where `hash` is, or the free slot it would take.
  std::size_t slot_of(std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = hash & mask;
    while (slots_[slot] != hash && slots_[slot] != 0) slot = (slot + 1) & mask;
    return slot;
  }
  void grow() {
    // Four times the room: a large file's hashes are moved fewer times.
    std::vector<std::uint64_t> old(std::max<std::size_t>(4096, 4 * slots_.size()), 0);
    old.swap(slots_);
    for (const std::uint64_t h : old) {
      if (h != 0) slots_[slot_of(h)] = h;
    }
  }

  std::vector<std::uint64_t> slots_;
  std::size_t used_ = 0;
};

}  // namespace lum
