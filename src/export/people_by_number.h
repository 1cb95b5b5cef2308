#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/open_table.h"

// The people of a data file by the numbers its fields name them by
// (PersonNumber, FatherNumber, MotherNumber), each the six bytes stored.

namespace lum {

class PeopleByNumber {
 public:
  using Id = IdTable::Id;
  static constexpr Id kNone = IdTable::kNone;
  static constexpr std::uint64_t kBlank = 0x202020202020ull;  // a blank field's key

  // A number field's key: its six bytes.
  static std::uint64_t key_of(std::string_view field);

  // The person of the key, else `next` (the id of a new person), now held.
  Id find_or_add(std::uint64_t key, Id next);
  // The person of a key already held, else kNone.
  Id find(std::uint64_t key) const;
  // Asks for where the key's person is held without waiting for it.
  void prefetch(std::uint64_t key) const;
  // Lets go of the room.
  void clear();

 private:
  // A number of six digits, as the import writes them: one fetch from a
  // million ids (4 MB, taken at the first such number), a quarter of the
  // room of a hash of a million numbers, and no probing.
  static constexpr std::size_t kSixDigitNumbers = 1'000'000;
  std::vector<Id> by_digits_;
  // Any other number, by open addressing; a person's records follow one
  // another with the same parents, so the numbers just looked up are tried
  // first.
  IdTable hashed_;
  struct Recent {
    std::uint64_t key = 0;
    Id id = kNone;
  };
  std::array<Recent, 4> recent_{};
  std::size_t recent_next_ = 0;
};

}  // namespace lum
