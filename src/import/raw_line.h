#pragma once

#include <cstddef>
#include <string_view>

namespace lum {

// A GEDCOM line as the file holds it (split off, a first line's byte-order
// mark taken away), before GedcomLineReader decodes it, trims it and gives
// its head single blanks; and what these bytes already tell of the line the
// reader makes of them, so that a pass can leave a line that none of its
// tests can act on at that: most lines of a file are of level 2 or deeper.
//
// What holds in every character set: an ASCII byte reads as itself, a high
// byte as a character beyond ASCII; only ANSEL's marks (high bytes) act on
// the byte after them: an ASCII character after marks comes out composed with
// them or followed by them, so beyond ASCII at its end, and marks before a
// control byte or at the line's end are dropped. Trimming takes only blanks
// and tabs from the ends, and the head's single blanks make each run of
// blanks and tabs one blank and never drop another byte. So a line that
// begins with ASCII bytes begins with them after all that; and the line's
// last byte that is no blank or tab, when ASCII, ends it as itself or as a
// character beyond ASCII, after what its byte before reads as (a blank or a
// tab when that is one).
class RawLine {
 public:
  explicit RawLine(std::string_view bytes) : bytes_(bytes) {}

  // The digit the line read begins with, or 0.
  char first_digit() const { return !bytes_.empty() && bytes_[0] >= '0' && bytes_[0] <= '9' ? bytes_[0] : '\0'; }

  // The first byte of the word after the level, a tag's or a cross-
  // reference's, when the level is one digit followed by one blank: the line
  // read begins with the same three bytes. 0 when the bytes are not so.
  char word_initial() const {
    if (bytes_.size() < 3 || first_digit() == '\0' || bytes_[1] != ' ' || !printable(bytes_[2])) return '\0';
    return bytes_[2];
  }

  // The word after a one-digit level and one blank, when its bytes are
  // printable ASCII up to a blank, a tab or the line's end: the line read
  // has it as its tag (or cross-reference). Empty when the bytes are not so.
  std::string_view plain_word() const {
    if (word_initial() == '\0') return {};
    std::size_t end = 2;
    while (end < bytes_.size() && printable(bytes_[end])) ++end;
    if (end < bytes_.size() && bytes_[end] != ' ' && bytes_[end] != '\t') return {};
    return bytes_.substr(2, end - 2);
  }

  // False only when the line read cannot end "@ INDI" or "@ FAM", which
  // mark the headers of the records the import takes: its last byte is
  // neither "M" nor "I", or comes after an ASCII byte other than "A" or "D"
  // ("1 SEX M"). True (so the line goes the whole way) for every end whose
  // reading is not plain: a high byte (an ANSEL mark at the end is
  // dropped), a control byte.
  bool may_end_as_record_header() const {
    std::size_t last = bytes_.size();
    while (last > 0 && (bytes_[last - 1] == ' ' || bytes_[last - 1] == '\t')) --last;
    if (last < 2 || !printable(bytes_[last - 1])) return true;
    const char end = bytes_[last - 1];
    const char before = bytes_[last - 2];
    if (end == 'M') return !ascii(before) || before == 'A';
    if (end == 'I') return !ascii(before) || before == 'D';
    return false;
  }

 private:
  static bool ascii(char c) { return static_cast<unsigned char>(c) < 0x80; }
  static bool printable(char c) { return c > ' ' && c < 0x7F; }

  std::string_view bytes_;
};

}  // namespace lum
