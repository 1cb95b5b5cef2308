#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/record.h"
#include "import/line_index.h"

namespace lum {

// How a note's text takes a continuation line: a CONC line's value as it
// stands, after the blanks and tabs that ended the line it continues (kept
// only after a value: "The " and "first" give "The first"); a CONT line's
// value after one blank, unless the text is still empty. `append` adds to
// the text. The same for a note record's "1 CONC"/"1 CONT" lines and for a
// "1 NOTE" line's "2 CONC"/"2 CONT".
template <typename Append>
void join_note_line(bool conc, std::string_view value, std::string_view blanks_before, bool text_empty,
                    Append&& append) {
  if (conc) {
    append(blanks_before);
  } else if (!text_empty) {
    append(" ");
  }
  append(value);
}

// The blanks a note's line ended in, kept for a CONC line after it: only
// after a value (the blank after a bare tag separates nothing), and no more
// than a note holds.
inline void keep_note_end_blanks(std::string& kept, std::string_view value, std::string_view trimmed_end) {
  kept.assign(value.empty() ? std::string_view() : trimmed_end.substr(0, event_field::kNote.width + 1));
}

// The texts of the GEDCOM file's note records, collected in pass 1 for the
// "1 NOTE @N25@" and "1 SNOTE @N25@" lines of pass 3 (either kind of record
// serves either line). A record's text is the value after "NOTE " or
// "SNOTE " on its line "0 @N25@ NOTE …", then its "1 CONC" and "1 CONT" lines
// joined as join_note_line() joins them; the record ends at the next level-0
// line. Only as much of a text is kept as the
// Note field holds and one byte more, which the field's cut looks at: memory
// grows with the number of note records only.
class NoteRecords {
 public:
  static constexpr std::size_t kKept = event_field::kNote.width + 1;

  // One line of pass 1 of level 0 or 1, as the reader gives it, and the
  // blanks that the reader trimmed from its end. Inline: most such lines
  // belong to no note record and pass by on one or two tests.
  void scan(std::string_view line, std::string_view trimmed_end = {}) {
    if (line[0] == '0') {
      open_ = false;
      if (line.size() > 3 && line[2] == '@') open_record(line, trimmed_end);
    } else if (open_) {
      continue_record(line, trimmed_end);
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
  void open_record(std::string_view line, std::string_view trimmed_end);
  void continue_record(std::string_view line, std::string_view trimmed_end);
  void append(std::string_view text);
  bool open_ = false;
  std::size_t kept_ = kKept;
  std::string end_blanks_;
  LineIndex cross_references_;  // line n: the cross-reference of note record n
  std::string texts_;           // every record's text, end to end
  std::vector<std::size_t> starts_;
};

}  // namespace lum
