#include "import/family_index.h"

#include "import/gedcom_text.h"

namespace lum {

FamilyIndex::FamilyIndex(const std::vector<std::string>& lines) {
  for (const std::string& l : lines) add_line(l);
}

FamilyIndex::Parents FamilyIndex::lookup(std::string_view sought) {
  Parents parents;
  lookup(sought, parents);
  return parents;
}

// The on-disk reading meets the lines from the read position to the end, then
// all of them from the first: the first equal line at or after the position,
// else the first equal line of the file.
void FamilyIndex::lookup(std::string_view sought, Parents& parents) {
  parents.father_entry.clear();
  parents.father_xref.clear();
  parents.mother_entry.clear();
  parents.mother_xref.clear();
  parents.father_line = parents.mother_line = kNoLine;
  const std::size_t n = line_count();
  if (n == 0) return;
  const LineIndex::Cursor hit = lines_.find(sought, position_);
  if (hit.line == LineIndex::kNone) {
    // Gave up after the first line of the third time round.
    position_ = n == 1 ? 0 : 1;
    return;
  }
  // Reaching the end reopens the file before the comparison.
  position_ = hit.line + 1 == n ? 0 : hit.line + 1;
  read_parent_entries(position_ == 0 ? lines_.cursor(0) : lines_.next(hit), parents);
}

// `at` is the line at the read position; the entries are read on from it
// without looking up where each line lies.
void FamilyIndex::read_parent_entries(LineIndex::Cursor at, Parents& parents) {
  const std::size_t n = line_count();
  auto read_line = [&] {
    std::string_view l = lines_.text(at);
    at = lines_.next(at);
    ++position_;
    return l;
  };
  int entries = 0;
  while (entries < 2) {
    if (position_ == n) {  // no "0 TRLR" at the end: ends the entries as it would
      position_ = 0;
      return;
    }
    std::string_view l = read_line();
    if (begins_with(l, "0 TRLR")) {
      position_ = 0;
      return;
    }
    bool father = begins_with(l, "1 F");
    if (!father && !begins_with(l, "1 M")) break;
    std::string& entry = father ? parents.father_entry : parents.mother_entry;
    std::string& xref = father ? parents.father_xref : parents.mother_xref;
    std::size_t& xref_line = father ? parents.father_line : parents.mother_line;
    entry = l;
    if (position_ == n) {  // an entry without its cross-reference line
      xref.clear();
      xref_line = kNoLine;
      position_ = 0;
      return;
    }
    xref_line = position_;
    xref = read_line();
    ++entries;
  }
  if (position_ == n) position_ = 0;
}

}  // namespace lum
