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
void FamilyIndex::lookup(std::string_view sought, Parents& parents, bool in_file_order) {
  parents.father_entry.clear();
  parents.father_xref.clear();
  parents.mother_entry.clear();
  parents.mother_xref.clear();
  parents.father_line = parents.mother_line = kNoLine;
  const std::size_t n = line_count();
  if (n == 0) return;
  LineIndex::Cursor hit{LineIndex::kNone, 0};
  if (in_file_order) hit = line_if_at(sought, next_in_order_);
  if (hit.line == LineIndex::kNone) hit = lines_.find(sought, position_);
  if (hit.line == LineIndex::kNone) {
    // Gave up after the first line of the third time round.
    position_ = n == 1 ? 0 : 1;
    return;
  }
  // Reaching the end reopens the file before the comparison.
  position_ = hit.line + 1 == n ? 0 : hit.line + 1;
  const std::size_t after = read_parent_entries(position_ == 0 ? lines_.cursor(0) : lines_.next(hit), parents);
  if (in_file_order) next_in_order_ = after;
}

LineIndex::Cursor FamilyIndex::line_if_at(std::string_view text, std::size_t candidate) {
  if (candidate >= line_count()) return {LineIndex::kNone, 0};
  const LineIndex::Cursor at = lines_.cursor(candidate);
  if (lines_.text(at) != text || lines_.repeated(candidate)) return {LineIndex::kNone, 0};
  return at;
}

// `at` is the line at the read position; the entries are read on from it
// without looking up where each line lies.
std::size_t FamilyIndex::read_parent_entries(LineIndex::Cursor at, Parents& parents) {
  const std::size_t n = line_count();
  auto read_line = [&] {
    std::string_view l = lines_.text(at);
    at = lines_.next(at);
    ++position_;
    return l;
  };
  std::size_t after = kNoLine;  // where no entry stands
  for (;;) {
    if (position_ == n) {  // no "0 TRLR" at the end: ends the entries as it would
      position_ = 0;
      return kNoLine;
    }
    std::string_view l = read_line();
    if (begins_with(l, "0 TRLR")) {
      position_ = 0;
      return kNoLine;
    }
    bool father = begins_with(l, "1 F");
    if (!father && !begins_with(l, "1 M")) {
      after = position_ - 1;
      break;
    }
    // Every entry is read: the last husband and the last wife stand.
    std::string& entry = father ? parents.father_entry : parents.mother_entry;
    std::string& xref = father ? parents.father_xref : parents.mother_xref;
    std::size_t& xref_line = father ? parents.father_line : parents.mother_line;
    entry = l;
    if (position_ == n) {  // an entry without its cross-reference line
      xref.clear();
      xref_line = kNoLine;
      position_ = 0;
      return kNoLine;
    }
    xref_line = position_;
    xref = read_line();
  }
  if (position_ == n) position_ = 0;
  return after;
}

}  // namespace lum
