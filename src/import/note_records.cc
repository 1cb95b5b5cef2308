#include "import/note_records.h"

#include <algorithm>

#include "import/gedcom_text.h"

namespace lum {
namespace {

// The tag's value when `line` is the tag alone or the tag, a blank and the
// value; `tagged` false otherwise.
std::string_view value_of(std::string_view line, std::string_view tag, bool& tagged) {
  tagged = begins_with(line, tag) && (line.size() == tag.size() || line[tag.size()] == ' ');
  return tagged ? cut_after(line, tag.size() + 1) : std::string_view();
}

}  // namespace

void NoteRecords::open_record(std::string_view line, std::string_view trimmed_end) {
  // The reader has left one blank between the cross-reference and its tag.
  // Plain loops and compares: the head of every record comes here.
  std::size_t blank = 3;
  while (blank < line.size() && line[blank] != ' ') ++blank;
  // A note record's tag is NOTE or SNOTE (a shared note), exactly.
  std::size_t tag = blank + 1;
  if (line.size() > tag && line[tag] == 'S') ++tag;
  if (line.size() < tag + 4 || !same_bytes(line.data() + tag, "NOTE", 4)) return;
  if (line.size() > tag + 4 && line[tag + 4] != ' ') return;
  const std::string_view cross_reference = line.substr(2, blank - 2);
  if (!is_cross_reference(cross_reference)) return;
  cross_references_.add_line(cross_reference);
  starts_.push_back(texts_.size());
  open_ = true;
  const std::string_view value = cut_after(line, tag + 5);
  append(value);
  keep_note_end_blanks(end_blanks_, value, trimmed_end);
}

void NoteRecords::continue_record(std::string_view line, std::string_view trimmed_end) {
  bool conc = false;
  std::string_view text = value_of(line, "1 CONC", conc);
  bool cont = false;
  if (!conc) text = value_of(line, "1 CONT", cont);
  if (!conc && !cont) return;
  join_note_line(conc, text, end_blanks_, texts_.size() == starts_.back(),
                 [this](std::string_view part) { append(part); });
  keep_note_end_blanks(end_blanks_, text, trimmed_end);
}

void NoteRecords::append(std::string_view text) {
  const std::size_t held = texts_.size() - starts_.back();
  texts_.append(text.substr(0, kept_ - std::min(held, kept_)));
}

std::string_view NoteRecords::text_of(std::string_view cross_reference) {
  const LineIndex::Cursor found = cross_references_.find(cross_reference, 0);
  if (found.line == LineIndex::kNone) return {};
  const std::size_t start = starts_[found.line];
  const std::size_t end = found.line + 1 < starts_.size() ? starts_[found.line + 1] : texts_.size();
  return std::string_view(texts_).substr(start, end - start);
}

}  // namespace lum
