#include "import/gedcom_text.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/byte_words.h"

namespace lum {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

void GedcomLineReader::drop_byte_order_mark(std::string_view& line) {
  first_ = false;
  if (begins_with(line, kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
}

std::string_view GedcomLineReader::made_ready(std::string_view line) {
  line = decoding_.decode(line, text_room_);
  trimmed_end_ = {};
  // Most lines have no blank or tab at either end to take off.
  if (!line.empty() && (is_blank(line.front()) || is_blank(line.back()))) {
    const std::string_view trimmed = trim_blanks(line);
    trimmed_end_ = line.substr(static_cast<std::size_t>(trimmed.data() - line.data()) + trimmed.size());
    line = trimmed;
  }
  line = single_blanks(line);
  if (decoding_.in_header()) decoding_.note_line(line);
  return line;
}

namespace {

bool above_blank(char c) { return static_cast<unsigned char>(c) > ' '; }

// Where the first byte not above a blank (a blank, a tab, a control byte)
// at or after `at` stands, or the line's size.
std::size_t word_end(std::string_view line, std::size_t at) {
  while (at < line.size() && above_blank(line[at])) ++at;
  return at;
}

// True when the line ends at `end`, or one blank and a word follow there. A
// trimmed line never ends in a blank: a byte follows one.
bool one_blank_at(std::string_view line, std::size_t end) {
  return end == line.size() || (line[end] == ' ' && above_blank(line[end + 1]));
}

}  // namespace

// Nearly every line has a level of one digit, one blank, then a tag (a
// letter or "_", above "@", a blank and a tab) or a cross-reference, one
// blank and a tag, and then nothing or one blank and a value: these pass on
// a few tests. Anything else, a control byte in a word included, goes the
// careful way.
std::string_view GedcomLineReader::single_blanks(std::string_view line) {
  if (line.size() < 3 || line[1] != ' ') return single_blanks_in_head(line, head_room_);
  if (static_cast<unsigned char>(line[2]) > '@') {
    if constexpr (std::endian::native == std::endian::little) {
      // The tag's end among the eight bytes after the level's blank, in one
      // test: this runs on every line of every pass.
      if (line.size() >= 10) {
        // The first byte below 0x21 is marked exactly (bytes from 0x80 never).
        const std::uint64_t low = bytes_below(load_word(line.data() + 2), 0x21);
        if (low != 0) {
          const std::size_t end = 2 + first_marked_byte(low);
          if (line[end] == ' ' && above_blank(line[end + 1])) return line;
          return single_blanks_in_head(line, head_room_);
        }
      }
    }
    if (one_blank_at(line, word_end(line, 2))) return line;
  } else if (line[2] == '@') {
    // The cross-reference, then its tag.
    const std::size_t end = word_end(line, 3);
    if (end == line.size()) return line;
    if (one_blank_at(line, end) && one_blank_at(line, word_end(line, end + 1))) return line;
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
