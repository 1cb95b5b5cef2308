#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lum {

// The lines of FAM.TMP, searched as the look-up that reads FAM.TMP from where
// the previous look-up stopped would search them, without reading anything.
//
// That look-up reads on from its read position to the end, once more through
// the whole file and then its first line, and takes the first line equal to
// the sought text (any line, not only a family line). Reaching the end
// reopens the file before the comparison, so a hit on the last line reads its
// entries from the first line. The entries are read from the line after the
// hit: "1 F..." and "1 M..." lines, each followed by its cross-reference line,
// up to two of them; "0 TRLR" ends them and reopens the file, any other line
// ends them. A look-up that finds nothing leaves the position after the
// first line.
//
// Where FAM.TMP lacks its closing "0 TRLR" and the entries would be read past
// the last line, they end there as at "0 TRLR": the position returns to the
// first line, and an entry whose cross-reference line is missing has an
// empty cross-reference. The read position never rests past the last line.
//
// A look-up costs a hash probe and a binary search among the lines of the
// same text; the entries are read in at most five steps.
class FamilyIndex {
 public:
  // FAM.TMP's lines in file order. Line numbers are held in 32 bits: a file
  // of 2^32 - 1 lines or more (far beyond what memory holds as lines) throws
  // std::bad_alloc.
  explicit FamilyIndex(std::vector<std::string> lines);

  // Each entry is empty or begins with "1 F" (father) or "1 M" (mother), and
  // its cross-reference is empty when the entry is. All four are empty when
  // the sought text is not found or the family has no entries.
  struct Parents {
    std::string father_entry, father_xref, mother_entry, mother_xref;
  };
  Parents lookup(std::string_view sought);

  // The line the next look-up reads first (0 for the first line).
  std::size_t read_position() const { return position_; }
  std::size_t line_count() const { return starts_.size() - 1; }

 private:
  std::string_view line(std::size_t n) const {
    return std::string_view(text_).substr(starts_[n], starts_[n + 1] - starts_[n]);
  }
  // The slot of the hash table that holds the text, or the empty slot where
  // it would go.
  std::size_t slot_of(std::string_view text) const;
  // The first line equal to sought that the on-disk reading would meet, or
  // line_count() when there is none.
  std::size_t first_match(std::string_view sought) const;
  void read_parent_entries(Parents& parents);

  std::string text_;                 // all lines, one after another
  std::vector<std::size_t> starts_;  // line n is text_[starts_[n], starts_[n + 1])
  // Line numbers grouped by text, ascending within a group; group g takes
  // lines_by_text_[group_starts_[g], group_starts_[g + 1]).
  std::vector<std::uint32_t> lines_by_text_;
  std::vector<std::uint32_t> group_starts_;
  // Open addressing, at most two thirds full: group + 1, or 0 for an empty
  // slot.
  std::vector<std::uint32_t> slots_;
  std::size_t position_ = 0;
};

}  // namespace lum
