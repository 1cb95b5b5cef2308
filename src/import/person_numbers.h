#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "import/line_index.h"

namespace lum {

// The six-character person numbers, kept apart. A person's number is its
// cross-reference's number, padded and cut to the field; when two distinct
// cross-references of individuals would give the same one (@I1234567@ and
// @I1234568@, @I1@ and @P1@), every individual is numbered instead in the
// order of its cross-reference's first individual line: 000001, 000002, …
//
// Pass 1 sees every line that opens an individual's record and tells, in a
// bit per six-digit number, whether any number comes twice; only then does
// pass 2 hand over the cross-references once more, and only when distinct
// ones share a number does the table stay for pass 3. Its memory grows with
// the individuals only.
class PersonNumbers {
 public:
  // Pass 1: the cross-reference of a line that opens an individual's record.
  void note(std::string_view cross_reference);
  // After pass 1: whether pass 2 is to collect() (some number came twice).
  bool may_collide();
  // Pass 2, when may_collide(): every such cross-reference again, in order.
  void collect(std::string_view cross_reference);
  // After pass 2.
  void finish_collecting();

  // Pass 3: when the individuals are numbered in order, the number of an
  // individual's, a father's or a mother's cross-reference, by its exact
  // text; 0 otherwise (and for one the table lacks).
  std::uint32_t order_of(std::string_view cross_reference);

  bool renumbered() const { return renumbered_; }

 private:
  // A number as the field holds it, its up to six bytes in one word.
  // `digits` its value when it is six digits, else kNotDigits.
  static std::uint64_t key_of(std::string_view cross_reference, std::uint32_t& digits);
  static constexpr std::uint32_t kNotDigits = 1'000'000;

  // A cross-reference of up to kShortText bytes, as nearly all are, is held
  // whole in its slot of an open table beside its number, so that a look-up
  // reads one slot and no text: pass 3 looks up most records' numbers and
  // their parents', at random in a table far larger than the caches.
  static constexpr std::size_t kShortText = 11;
  struct ShortSlot {
    std::array<char, kShortText + 1> key;  // the length, then the bytes, then zeros
    std::uint32_t order;                   // 0: a free slot
  };
  static std::array<char, kShortText + 1> short_key(std::string_view cross_reference);
  ShortSlot& short_slot(const std::array<char, kShortText + 1>& key);
  void add_short(std::string_view cross_reference);
  // A number into seen_digits_ or other_keys_ (repeated_ when the bit was
  // set); then whether any came twice, the marks forgotten.
  void mark_number(std::string_view cross_reference);
  bool marked_a_repeat();

  std::size_t noted_ = 0;                    // pass 1's lines
  std::size_t longest_ = 0;                  // and their longest cross-reference
  std::vector<std::uint64_t> seen_digits_;   // a bit per six-digit number
  std::vector<std::uint64_t> other_keys_;    // numbers that are not six digits
  bool repeated_ = false;
  bool collecting_ = false;
  bool renumbered_ = false;
  // Pass 2's cross-references: in the short table when pass 1 found none
  // longer than kShortText bytes, else every line in cross_references_.
  bool short_ = false;
  std::vector<ShortSlot> short_slots_;
  std::uint32_t distinct_ = 0;
  LineIndex cross_references_;               // pass 2's, repeats included
  std::vector<std::uint32_t> order_;         // per line: the number of its first line
  std::size_t next_line_ = 0;                // pass 3: the line after the last one met in order
};

}  // namespace lum
