#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/record.h"
#include "import/line_index.h"

namespace lum {

// The texts of the GEDCOM file's note records, collected in pass 1 for the
// "1 NOTE @N25@" and "1 SNOTE @N25@" lines of pass 3 (either kind of record
// serves either line). A record's text is the value after "NOTE " or
// "SNOTE " on its line "0 @N25@ NOTE …", then each "1 CONC" value appended as it is
// and each "1 CONT" value after one blank (none while the text is empty); the
// record ends at the next level-0 line. Only as much of a text is kept as the
// Note field holds and one byte more, which the field's cut looks at: memory
// grows with the number of note records only.
class NoteRecords {
 public:
  static constexpr std::size_t kKept = event_field::kNote.width + 1;

  // One line of pass 1 of level 0 or 1, as the reader gives it. Inline: most
  // such lines belong to no note record and pass by on one or two tests.
  void scan(std::string_view line) {
    if (line[0] == '0') {
      open_ = false;
      if (line.size() > 3 && line[2] == '@') open_record(line);
    } else if (open_) {
      continue_record(line);
    }
  }

  // The text of the first note record with this cross-reference; empty when
  // there is none. Only after the last scan().
  std::string_view text_of(std::string_view cross_reference);

  // Every text kept whole, for a report that shows them: memory then grows
  // with the notes' text too. Before the first scan().
  void keep_whole_texts() { kept_ = static_cast<std::size_t>(-1); }
  bool keeps_whole_texts() const { return kept_ != kKept; }

 private:
  void open_record(std::string_view line);
  void continue_record(std::string_view line);
  void append(std::string_view text);

  bool open_ = false;
  std::size_t kept_ = kKept;
  LineIndex cross_references_;  // line n: the cross-reference of note record n
  std::string texts_;           // every record's text, end to end
  std::vector<std::size_t> starts_;
};

}  // namespace lum
