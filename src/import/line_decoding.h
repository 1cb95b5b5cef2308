#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/byte_words.h"
#include "platform/text_encoding.h"

namespace lum {

// How the lines of a GEDCOM file become UTF-8, the one form text takes in
// the program: a file whose lines are all valid UTF-8 is read as UTF-8,
// whatever its header says; any other file in the character set that the
// header's first "1 CHAR" line names (the header runs to the file's second
// level-0 line), UTF-8 with stray bytes as Windows-1252 when it names none
// or another.
//
// Only the lines tell whether they are all valid UTF-8, so pass 1 reads in
// the set its header names, notes as it goes whether every line is valid
// UTF-8, and knows at its end which set the file is in. Reading in another
// set made a difference only where a line has bytes beyond ASCII: then pass
// 1 is read once more, in the set found (read_again()). Lines before the
// "1 CHAR" line are read as UTF-8; when one of them is beyond ASCII and the
// header names another set, the reading is given up at once (abandoned())
// and begins again in that set.
class LineDecoding {
 public:
  // Pass 1's reading: the set is found as the lines go by.
  static LineDecoding finding() { return LineDecoding(); }
  // A reading in the set that a finding reading found.
  static LineDecoding found_by(const LineDecoding& finding);
  // A reading in the given set; `all_valid_utf8` when every line is known
  // to be valid UTF-8 (and the set is then UTF-8).
  static LineDecoding known(TextEncoding set, bool all_valid_utf8);

  // The line as UTF-8: the line itself when that is what it reads as (an
  // ASCII line, a valid UTF-8 line read as UTF-8), else its text in `room`.
  std::string_view decode(std::string_view line, std::string& room) {
    if (identity_ || short_and_ascii(line)) return line;
    return decode_beyond_ascii(line, room);
  }

  // While finding, in the header: the line as the passes see it, after decode(), trimmed
  // and with single blanks (for the header's end and its "1 CHAR" line).
  bool in_header() const { return finding_ && header_open_; }
  void note_line(std::string_view line);

  // True once a line before the "1 CHAR" line was read in another set
  // than the one the header names: the reading is to stop and begin again.
  bool abandoned() const { return abandoned_; }

  // After the last line of a finding reading: the set the file is in, and
  // whether some line was read in another one (or the reading was given up).
  TextEncoding character_set() const;
  bool all_valid_utf8() const { return all_valid_utf8_; }
  bool read_again() const;
  // The reading to begin again with: in the set found, or after an
  // abandoned reading a finding one in the set the header names.
  LineDecoding for_reading_again() const;

 private:
  LineDecoding() = default;
  std::string_view decode_beyond_ascii(std::string_view line, std::string& room);

  // True for a line of at most 32 bytes, all ASCII, as most lines are:
  // tested in two overlapping loads (four up to 32 bytes), without a call
  // (pass 1 looks at every line). False for a longer line, which the call
  // looks at.
  static bool short_and_ascii(std::string_view line) {
    const std::size_t n = line.size();
    auto high = [&](std::size_t at, auto width) { return high_bits(load_word<decltype(width)>(line.data() + at)); };
    if (n > 32) return false;
    if (n > 16) {
      return (high(0, std::uint64_t{}) | high(8, std::uint64_t{}) | high(n - 16, std::uint64_t{}) |
              high(n - 8, std::uint64_t{})) == 0;
    }
    if (n >= 8) return (high(0, std::uint64_t{}) | high(n - 8, std::uint64_t{})) == 0;
    if (n >= 4) return (high(0, std::uint32_t{}) | high(n - 4, std::uint32_t{})) == 0;
    for (char c : line) {
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
  }

  bool finding_ = true;
  bool abandoned_ = false;
  bool identity_ = false;    // every line is handed on as it is
  bool header_open_ = true;  // before the header's end and its "1 CHAR" line
  int level_zero_lines_ = 0;
  std::optional<TextEncoding> declared_;
  TextEncoding reading_ = TextEncoding::kUtf8;  // the set lines are read in now
  bool all_valid_utf8_ = true;
  // Whether a line beyond ASCII was read in each set.
  std::array<bool, 4> beyond_ascii_in_{};
};

}  // namespace lum
