#include "export/character_set.h"

#include <cstdint>
#include <cstring>

#include "platform/byte_words.h"
#include "platform/utf8.h"

namespace lum {

std::string_view character_set_name(CharacterSet set) { return set == CharacterSet::kAscii ? "ASCII" : "UTF-8"; }

void CharacterSetFinder::add(std::string_view line) {
  if (settled() || all_ascii(line)) return;
  if (valid_utf8(line)) {
    beyond_ascii_ = true;
  } else {
    not_utf8_ = true;
  }
  // Read in a legacy set, a byte above 127 gives a character beyond ASCII,
  // but in ANSEL, where a mark with no base after it is dropped.
  if (!legacy_beyond_ascii_) {
    legacy_beyond_ascii_ = legacy_ != TextEncoding::kAnsel || !all_ascii(as_utf8(line, legacy_));
  }
}

DataFileText CharacterSetFinder::result() const {
  DataFileText text;
  if (not_utf8_) text.read_as = legacy_;
  const bool beyond = not_utf8_ ? legacy_beyond_ascii_ : beyond_ascii_;
  text.written = beyond ? CharacterSet::kUtf8 : CharacterSet::kAscii;
  return text;
}

std::string_view LineTranscoder::transcoded(std::string_view line) {
  // ASCII reads the same in every set, and nothing before it changes that.
  std::size_t high = skip_ascii(line, 0);
  if (high == line.size()) return line;
  room_.assign(line.data(), high);
  if (*read_as_ == TextEncoding::kAnsel) {
    // A mark belongs to the letter after it: the rest is read whole.
    append_as_utf8(line.substr(high), *read_as_, room_);
    return room_;
  }
  // In the other sets an ASCII byte is never part of a longer character:
  // its runs are copied whole and only the high bytes between them read.
  while (high < line.size()) {
    std::size_t end = high + 1;
    while (end < line.size() && static_cast<unsigned char>(line[end]) >= 0x80) ++end;
    append_as_utf8(line.substr(high, end - high), *read_as_, room_);
    high = skip_ascii(line, end);
    room_.append(line.data() + end, high - end);
  }
  return room_;
}

}  // namespace lum
