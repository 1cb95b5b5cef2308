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
  line = trim_blanks(line);
  // Nearly every line has a level of one digit, one blank, then a tag.
  if (line.size() >= 3 && line[1] == ' ' && !is_blank(line[2]) && line[2] != '@') return line;
  return single_blanks_in_head(line, head_room_);
}

bool is_cross_reference(std::string_view word) {
  return word.size() >= 3 && word.front() == '@' && word.back() == '@' &&
         word.find_first_of(" \t") == std::string_view::npos;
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
    if (tag == line.size() || !is_cross_reference(line.substr(word, word_end - word))) tag = word_end = word;
  }
  auto single = [&](std::size_t from, std::size_t to) { return to == from || (to == from + 1 && line[from] == ' '); };
  if (single(level_end, word) && single(word_end, tag)) return line;
  room.assign(line.substr(0, level_end));
  room += ' ';
  if (tag != word) {
    room.append(line.substr(word, word_end - word));
    room += ' ';
  }
  room.append(line.substr(tag));
  return room;
}

}  // namespace lum
