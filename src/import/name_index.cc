#include "import/name_index.h"

#include "import/gedcom_text.h"

namespace lum {

NameIndex::Found NameIndex::lookup(std::string_view sought) {
  const std::size_t lines = line_count();
  // An empty index: nothing to find, and nothing is read.
  if (lines == 0) return {};
  // The first line at or after the read position, else the first of all.
  const LineIndex::Cursor hit = lines_.find(sought, position_);
  if (hit.line == LineIndex::kNone) {
    // The reading gives up right after reading the first line once more.
    position_ = 1;
    return {};
  }
  Found found{true, hit.line, {}};
  position_ = hit.line + 1;
  if (position_ < lines) {
    const std::string_view after = lines_.text(lines_.next(hit));
    if (begins_with(after, "1 NAME")) {
      found.name = cut_after(after, 7);
      ++position_;
    }
  }
  return found;
}

}  // namespace lum
