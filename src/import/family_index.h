#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "import/line_index.h"
#include "import/lookups_ahead.h"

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
// as many as follow, the last of each kind standing (a family with two
// husbands keeps its wife); "0 TRLR" ends them and reopens the file, any
// other line ends them, read. A look-up that finds nothing leaves the position after the
// first line.
//
// Where FAM.TMP lacks its closing "0 TRLR" and the entries would be read past
// the last line, they end there as at "0 TRLR": the position returns to the
// first line, and an entry whose cross-reference line is missing has an
// empty cross-reference. The read position never rests past the last line.
//
// A look-up costs a hash probe and, for a text on several lines, a binary
// search among them; the entries are read in sequence.
class FamilyIndex {
 public:
  static constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);

  // FAM.TMP's lines in file order (more may follow through add_line).
  explicit FamilyIndex(const std::vector<std::string>& lines);
  // One more line of FAM.TMP; none may be added after the first look-up.
  void add_line(std::string_view line) { lines_.add_line(line); }

  // Each entry is empty or begins with "1 F" (father) or "1 M" (mother), and
  // its cross-reference is empty when the entry is. All four are empty when
  // the sought text is not found or the family has no entries.
  struct Parents {
    std::string father_entry, father_xref, mother_entry, mother_xref;
    // The lines the cross-references were read from; kNoLine for none.
    std::size_t father_line = kNoLine, mother_line = kNoLine;
  };
  Parents lookup(std::string_view sought);
  // The same into `parents`, whose texts keep their storage from one look-up
  // to the next: a conversion makes one look-up per family and "1 FAMC" line.
  // `in_file_order`: the sought text is likely the family after the last
  // one so sought (families are sought in the order FAM.TMP names them),
  // which is then tried first, read in sequence.
  void lookup(std::string_view sought, Parents& parents, bool in_file_order = false);
  // Where `ahead` foresaw this look-up among others, in their order.
  void lookup(std::string_view sought, Parents& parents, LookupsAhead& ahead) {
    lookup(sought, parents);
    ahead.before_lookup(lines_);
  }

  // The line the next look-up reads first (0 for the first line).
  std::size_t read_position() const { return position_; }
  std::size_t line_count() const { return lines_.line_count(); }

 private:
  // Returns the line after the entries, kNoLine at the end.
  std::size_t read_parent_entries(LineIndex::Cursor at, Parents& parents);
  // The line that `text` is on without a look-up, if it is `candidate`'s.
  LineIndex::Cursor line_if_at(std::string_view text, std::size_t candidate);

  LineIndex lines_;
  std::size_t position_ = 0;
  std::size_t next_in_order_ = 0;  // the line after the last in-order family's entries
};

}  // namespace lum
