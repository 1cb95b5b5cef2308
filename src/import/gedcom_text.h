#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "import/line_decoding.h"
#include "import/raw_line.h"
#include "platform/file_table.h"
#include "platform/utf8.h"

// The fixed-count cuts and tests by which the import takes GEDCOM lines apart.

namespace lum {

// True when the `n` bytes at `a` and `b` agree. Up to 16 bytes are compared
// as two overlapping loads of 1, 2, 4 or 8 bytes, so that with a literal the
// compare is a few instructions: the compiler calls memcmp for counts such
// as 3, 5 or 7, and these tests run several times on every line of every pass.
inline bool same_bytes(const char* a, const char* b, std::size_t n) {
  auto same = [&](std::size_t at, auto width) {
    decltype(width) x, y;
    std::memcpy(&x, a + at, sizeof x);
    std::memcpy(&y, b + at, sizeof y);
    return x == y;
  };
  if (n > 8 && n <= 16) return same(0, std::uint64_t{}) && same(n - 8, std::uint64_t{});
  if (n >= 4 && n <= 8) return same(0, std::uint32_t{}) && same(n - 4, std::uint32_t{});
  if (n >= 2 && n < 4) return same(0, std::uint16_t{}) && same(n - 2, std::uint16_t{});
  if (n == 1) return *a == *b;
  return std::memcmp(a, b, n) == 0;
}

inline bool begins_with(std::string_view line, std::string_view head) {
  return line.size() >= head.size() && same_bytes(line.data(), head.data(), head.size());
}

inline bool ends_with(std::string_view line, std::string_view tail) {
  return line.size() >= tail.size() && same_bytes(line.data() + line.size() - tail.size(), tail.data(), tail.size());
}

// The line's tag is exactly the one that ends `head` ("1 BIRT"): the line is
// `head` alone or goes on with a blank, so "1 BIRTH" and "1 CHRA" are no
// birth and no christening. Lines come with single blanks after their tag.
inline bool begins_with_tag(std::string_view line, std::string_view head) {
  return begins_with(line, head) && (line.size() == head.size() || line[head.size()] == ' ');
}

// `count` characters from the 0-based position `from`. A count that comes out
// negative gives an empty text (short lines are common in real files); a
// start beyond the end gives an empty text too. Lines are UTF-8: a start
// inside a character (a head with bytes beyond ASCII) moves past it, so
// that no value begins with half a character.
inline std::string_view cut(std::string_view line, std::size_t from, long long count) {
  if (count <= 0 || from >= line.size()) return {};
  while (from < line.size() && count > 0 && is_utf8_continuation(static_cast<unsigned char>(line[from]))) {
    ++from;
    --count;
  }
  return line.substr(from, static_cast<std::size_t>(count));
}

// The line without its first `head` and its last `tail` characters.
inline std::string_view cut_between(std::string_view line, std::size_t head, std::size_t tail) {
  return cut(line, head, static_cast<long long>(line.size()) - static_cast<long long>(head + tail));
}

// The line without its first `head` characters.
inline std::string_view cut_after(std::string_view line, std::size_t head) { return cut_between(line, head, 0); }

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A cross-reference such as "@N25@": at least three characters, "@" first
// and last, no blank or tab.
bool is_cross_reference(std::string_view word);

// Leading and trailing blanks and tabs removed: exporters indent their lines
// and leave blanks after tags. Inline: it runs on every line of every pass.
inline std::string_view trim_blanks(std::string_view line) {
  std::size_t begin = 0;
  std::size_t end = line.size();
  while (begin < end && is_blank(line[begin])) ++begin;
  while (end > begin && is_blank(line[end - 1])) --end;
  return line.substr(begin, end - begin);
}

// The line with each run of blanks or tabs in its head, between the level
// number and the next word and between a cross-reference and its tag, as
// one blank: "1   NAME x" is "1 NAME x", "0  @I1@\tINDI" is "0 @I1@ INDI";
// and so the run between the tag and its value, but after CONC and CONT,
// whose text may begin with blanks: "2 DATE   1800" is "2 DATE 1800". Blanks
// in the value stay. The line itself when nothing changes, else the text
// in `room`.
std::string_view single_blanks_in_head(std::string_view line, std::string& room);

// Reads a GEDCOM file line by line, in place in the file's buffer where it
// can. Every line comes as UTF-8 (LineDecoding; the first one without a
// UTF-8 byte-order mark before that), without its surrounding blanks and
// tabs, and with single blanks in its head (single_blanks_in_head).
class GedcomLineReader {
 public:
  GedcomLineReader(FileTable& files, InputHandle file, LineDecoding& decoding)
      : files_(files), file_(file), decoding_(decoding) {}

  // The next line; valid until the next call.
  std::string_view next(Location at) { return made_ready(read(at)); }

  // The blanks and tabs that trimming took from the end of the line handed
  // out last, which a note's CONC line continuing it keeps ("The " and
  // "CONC first" are "The first"). Valid until the next call.
  std::string_view trimmed_end() const { return trimmed_end_; }

  // The next line as next() gives it, unless `passed_over` tells from its
  // bytes as read (a RawLine) that the pass cannot act on it: then false and
  // `line` empty, the line neither decoded nor given single blanks. Either
  // way the line is read, so that a failed read, a line too long and the
  // file's end come where they come. Only for a reading in a known set: a
  // reading that finds the set must see every line.
  template <typename PassedOver>
  bool next_unless(PassedOver passed_over, Location at, std::string_view& line) {
    const std::string_view raw = read(at);
    if (passed_over(RawLine(raw))) {
      line = {};
      return false;
    }
    line = made_ready(raw);
    return true;
  }

 private:
  // The line as the file holds it, a first line without its byte-order mark.
  std::string_view read(Location at) {
    std::string_view line;
    files_.read_line(file_, line, at);
    if (first_) drop_byte_order_mark(line);
    return line;
  }
  void drop_byte_order_mark(std::string_view& line);
  // Decoded, trimmed, with single blanks in its head; noted in the header.
  std::string_view made_ready(std::string_view line);
  std::string_view single_blanks(std::string_view line);

  FileTable& files_;
  InputHandle file_;
  LineDecoding& decoding_;
  bool first_ = true;
  std::string_view trimmed_end_;
  std::string text_room_;
  std::string head_room_;
};

}  // namespace lum
