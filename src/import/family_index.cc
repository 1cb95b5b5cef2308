#include "import/family_index.h"

#include "import/gedcom_text.h"

namespace lum {
namespace {
const std::string kNoLine;
}

FamilyIndex::FamilyIndex(std::vector<std::string> lines) : lines_(std::move(lines)) {}

// The next line; past the end there is nothing more to read.
const std::string& FamilyIndex::read() {
  if (at_end()) return kNoLine;
  return lines_[position_++];
}

FamilyIndex::Parents FamilyIndex::lookup(std::string_view sought) {
  Parents parents;
  if (lines_.empty()) return parents;
  int pass = 1;
  for (bool go_on = true; go_on;) {
    const std::string& line = read();
    bool ended = at_end();
    if (pass == 3) go_on = false;
    if (ended) {
      position_ = 0;
      ++pass;
    }
    if (line == sought) {
      read_parent_entries(parents);
      go_on = false;
    }
  }
  return parents;
}

void FamilyIndex::read_parent_entries(Parents& parents) {
  int entries = 0;
  for (;;) {
    const std::string& line = read();
    if (begins_with(line, "0 TRLR")) {
      position_ = 0;
      return;
    }
    if (begins_with(line, "1 F")) {
      parents.father_entry = line;
      parents.father_xref = read();
      ++entries;
    } else if (begins_with(line, "1 M")) {
      parents.mother_entry = line;
      parents.mother_xref = read();
      ++entries;
    } else {
      return;  // the next family's line, whatever its cross-reference looks like
    }
    if (entries == 2) return;
  }
}

}  // namespace lum
