#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "import/line_index.h"
#include "platform/open_table.h"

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
//
// Pass 3 needs a number for most records and for their parents, and the
// table is far larger than the caches: so pass 2 also keeps each of its
// lines' numbers in order, which pass 3 meets in that order, and the number
// of each parent it finds in NAME.TMP, by the FAM.TMP line that names that
// parent. Only the rest is looked up by its text.
class PersonNumbers {
 public:
  static constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);

  // Pass 1: the cross-reference of a line that opens an individual's record,
  // and the NAME.TMP line that holds it.
  void note(std::string_view cross_reference, std::size_t name_index_line);
  // Pass 1: a line that pass 3 would look up by its text: a "2 FNUM" or
  // "2 MNUM" line, or a line ending "@ INDI" that is no level-0 line other
  // than the trailer (its text may come back in lines made from FAM.TMP).
  void note_line_looked_up_by_text() { looked_up_by_text_ = true; }
  // After pass 1: whether pass 2 is to collect() (some number came twice).
  bool may_collide();
  // Pass 2, when may_collide(): every such cross-reference again, in order.
  void collect(std::string_view cross_reference);
  // Pass 2: a parent found at a NAME.TMP line, its cross-reference written
  // as FAM.TMP's line `family_index_line`.
  void parent_found(std::size_t family_index_line, std::size_t name_index_line);
  // After pass 2, which wrote FAM.TMP's `family_index_lines` lines.
  void finish_collecting(std::size_t family_index_lines = 0);

  // Pass 3: when the individuals are numbered in order, the number of an
  // individual's, a father's or a mother's cross-reference, by its exact
  // text; 0 otherwise (and for one the table lacks).
  std::uint32_t order_of(std::string_view cross_reference);
  // The same for the next of the lines that pass 2 collected, which the
  // caller knows to be `cross_reference`'s: pass 3 reads the same lines.
  std::uint32_t order_of_next_individual(std::string_view cross_reference);
  // Pass 3, before it reads FAM.TMP: the parents' numbers are laid out by
  // FAM.TMP line, and where no line is to be looked up by its text the
  // table of texts goes (only a GEDCOM file or FAM.TMP that changed since
  // passes 1 and 2 would then ask for one, and get 0).
  void pass_three_starts();
  // Pass 3 read FAM.TMP's `lines` lines: where they are not the lines pass 2
  // wrote, no parent's number is taken from where pass 2 found it.
  void family_index_read(std::size_t lines);
  // The same for a parent's cross-reference read from FAM.TMP's line
  // `family_index_line` (kNoLine: not from there).
  std::uint32_t order_of_parent(std::string_view cross_reference, std::size_t family_index_line);
  // That line's number is asked for soon.
  void fetch_parent_early(std::size_t family_index_line) const;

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
  using ShortKey = std::array<char, kShortText + 1>;  // the length, then the bytes, then zeros
  struct ShortKeyHash {
    std::uint64_t operator()(const ShortKey& key) const;
  };
  // Each text's number (the order of its first line); at most four fifths
  // full, its slot as large as one of IdTable.
  using ShortTable = OpenTable<ShortKey, ShortKeyHash, 8>;
  static ShortKey short_key(std::string_view cross_reference);
  // The number of the cross-reference's first line.
  std::uint32_t add_short(const ShortKey& key);
  void add_short_later(std::string_view cross_reference);
  void add_pending();
  void keep_line_order(std::uint32_t order);
  std::uint32_t line_order(std::size_t line) const;
  // The long table's numbers, after pass 2.
  void number_long_lines();
  // Bits over an index file's lines, each set one counted by those before it.
  // A word of bits and the count before it side by side: pass 2 asks at
  // random, and then reads one place.
  class LineSet {
   public:
    void add(std::size_t line);
    bool has(std::size_t line) const {
      return line / 64 < words_.size() && (words_[line / 64].bits >> (line % 64) & 1) != 0;
    }
    // How many set lines come before `line` (after count_ranks()).
    std::size_t rank(std::size_t line) const;
    void count_ranks();

   private:
    struct Word {
      std::uint64_t bits = 0;
      std::uint64_t before = 0;  // the set bits of the words before
    };
    std::vector<Word> words_;
  };

  // A number into seen_digits_ or other_keys_ (repeated_ when the bit was
  // set); then whether any came twice, the marks forgotten.
  void mark_number(std::string_view cross_reference);
  bool marked_a_repeat();

  std::size_t noted_ = 0;                   // pass 1's lines
  std::size_t longest_ = 0;                 // and their longest cross-reference
  std::vector<std::uint64_t> seen_digits_;  // a bit per six-digit number
  std::vector<std::uint64_t> other_keys_;   // numbers that are not six digits
  bool repeated_ = false;
  bool looked_up_by_text_ = false;
  bool texts_forgotten_ = false;
  bool collecting_ = false;
  bool renumbered_ = false;
  // Pass 2's cross-references: in the short table when pass 1 found none
  // longer than kShortText bytes, else every line in cross_references_.
  bool short_ = false;
  ShortTable short_table_;
  std::array<ShortKey, 16> pending_;  // collected, not yet added
  std::size_t pending_count_ = 0;
  std::uint32_t distinct_ = 0;
  LineIndex cross_references_;              // pass 2's, repeats included
  std::vector<std::uint32_t> xref_orders_;  // per line of it: the number of its text's first line
  // Where the short table turned long: pass 2's lines and distinct texts then.
  std::size_t lines_before_long_ = 0;
  std::size_t distinct_before_long_ = 0;
  // Per pass-2 line: the number of its text's first line; not kept while
  // each is k + 1 (in_sequence_).
  std::size_t collected_ = 0;
  bool in_sequence_ = true;
  std::vector<std::uint32_t> line_orders_;
  std::size_t next_line_ = 0;  // pass 3: the next of them to meet
  // Pass 1's lines of NAME.TMP, pass 2's FAM.TMP lines of parents found
  // there, and per such FAM.TMP line: the pass-1 line found (at finish, its
  // number), kUnknown for a NAME.TMP line that no individual's line gave.
  static constexpr std::uint32_t kUnknown = static_cast<std::uint32_t>(-1);
  LineSet noted_lines_;
  LineSet parent_lines_;
  std::vector<std::uint32_t> parent_orders_;
  std::size_t family_index_lines_ = 0;
  std::vector<std::uint32_t> order_at_line_;  // pass 3: per FAM.TMP line, kUnknown but for parents
};

}  // namespace lum
