#pragma once

#include <cstddef>
#include <string_view>

#include "import/line_index.h"
#include "import/lookups_ahead.h"

namespace lum {

// NAME.TMP held in memory beside the file on disk, searched the way the
// file is read: from where the previous look-up stopped to the end, then
// from the first line once more. Which of several equal lines is found, and
// where the next look-up starts, are exactly those of that reading; only
// the cost differs (a hash from a line's text to its line numbers).
class NameIndex {
 public:
  // The lines in file order, as they are written to NAME.TMP.
  void add_line(std::string_view line) { lines_.add_line(line); }

  struct Found {
    bool found = false;
    // The line found (the cross-reference's).
    std::size_t line = 0;
    // The individual's name: its name line without the first seven
    // characters; empty when the line after the cross-reference is no
    // "1 NAME" line (an individual without a name).
    std::string_view name;
  };

  // Looks for a line equal to `sought`. No lines may be added afterwards.
  Found lookup(std::string_view sought);
  // The same, where `ahead` foresaw the look-ups in their order.
  Found lookup(std::string_view sought, LookupsAhead& ahead) {
    Found found = lookup(sought);
    ahead.before_lookup(lines_);
    return found;
  }

  // The number of the line the next read would take (0 = the first).
  std::size_t read_position() const { return position_; }
  std::size_t line_count() const { return lines_.line_count(); }

 private:
  LineIndex lines_;
  std::size_t position_ = 0;
};

}  // namespace lum
