#include "import/gedcom_text.h"

namespace lum {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::string_view GedcomLineReader::next(Location at) {
  std::string_view line;
  files_.read_line(number_, line, at);
  if (first_) {
    first_ = false;
    if (begins_with(line, kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
  }
  line = trim_blanks(decoding_.decode(line, text_room_));
  line = single_blanks(line);
  if (decoding_.in_header()) decoding_.note_line(line);
  return line;
}

std::string_view GedcomLineReader::single_blanks(std::string_view line) {
  // Nearly every line has a level of one digit, one blank, then a tag (a
  // letter or "_", above "@", a blank and a tab) or a cross-reference, one
  // blank and a tag, and then nothing or one blank and a value: these pass
  // on a few tests.
  if (line.size() < 3 || line[1] != ' ') return single_blanks_in_head(line, head_room_);
  // Along a word to the blank or tab after it; true when the line ends
  // there or one blank and no second blank or tab follow.
  std::size_t end = 2;
  auto one_blank_after_word = [&] {
    while (end < line.size() && !is_blank(line[end])) ++end;
    // A trimmed line never ends in a blank: a byte follows one.
    return end == line.size() || (line[end] == ' ' && !is_blank(line[end + 1]));
  };
  if (static_cast<unsigned char>(line[2]) > '@') {
    if (one_blank_after_word()) return line;
  } else if (line[2] == '@') {
    // The cross-reference, then its tag. A control byte in the
    // cross-reference is no blank: the careful way below looks at it.
    auto above_blank = [&](std::size_t i) { return static_cast<unsigned char>(line[i]) > ' '; };
    while (end < line.size() && above_blank(end)) ++end;
    if (end == line.size()) return line;
    if (line[end] == ' ' && above_blank(end + 1)) {
      ++end;
      if (one_blank_after_word()) return line;
    }
  }
  return single_blanks_in_head(line, head_room_);
}

bool is_cross_reference(std::string_view word) {
  if (word.size() < 3 || word.front() != '@' || word.back() != '@') return false;
  for (char c : word) {
    if (is_blank(c)) return false;
  }
  return true;
}

std::string_view single_blanks_in_head(std::string_view line, std::string& room) {
  auto skip = [&](std::size_t at, bool blanks) {
    while (at < line.size() && is_blank(line[at]) == blanks) ++at;
    return at;
  };
  std::size_t level_end = 0;
  while (level_end < line.size() && line[level_end] >= '0' && line[level_end] <= '9') ++level_end;
  const std::size_t word = skip(level_end, true);
  if (level_end == 0 || word == level_end || word == line.size()) return line;
  // The cross-reference's run, when the word is one and a tag follows.
  std::size_t word_end = word;
  std::size_t tag = word;
  if (line[word] == '@') {
    word_end = skip(word, false);
    tag = skip(word_end, true);
  }
  if (tag == line.size() || !is_cross_reference(line.substr(word, word_end - word))) tag = word_end = word;
  // The tag's run before its value; CONC and CONT keep theirs, since their
  // text may begin with blanks on purpose.
  const std::size_t tag_end = skip(tag, false);
  std::size_t value = skip(tag_end, true);
  const std::string_view tag_word = line.substr(tag, tag_end - tag);
  if (tag_word == "CONC" || tag_word == "CONT") value = tag_end;
  auto single = [&](std::size_t from, std::size_t to) { return to == from || (to == from + 1 && line[from] == ' '); };
  if (single(level_end, word) && single(word_end, tag) && single(tag_end, value)) return line;
  room.assign(line.substr(0, level_end));
  room += ' ';
  if (tag != word) {
    room.append(line.substr(word, word_end - word));
    room += ' ';
  }
  room.append(tag_word);
  if (value != tag_end) room += ' ';
  room.append(line.substr(value));
  return room;
}

}  // namespace lum
