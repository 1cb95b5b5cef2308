#include "export/character_set.h"

#include <cstdint>
#include <cstring>

#include "platform/utf8.h"

namespace lum {

std::string_view character_set_name(CharacterSet set) {
  return set == CharacterSet::kAscii ? "ASCII" : "UTF-8";
}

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

namespace {

// The first byte from `at` on that is above 127, or the end; eight bytes at
// a time, since most lines are ASCII and the rest mostly are.
std::size_t next_high_byte(std::string_view line, std::size_t at) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  for (std::uint64_t word; at + 8 <= line.size(); at += 8) {
    std::memcpy(&word, line.data() + at, 8);
    if ((word & kHigh) != 0) break;
  }
  while (at < line.size() && static_cast<unsigned char>(line[at]) < 0x80) ++at;
  return at;
}

}  // namespace

std::string_view LineTranscoder::transcoded(std::string_view line) {
  // ASCII reads the same in every set, and nothing before it changes that.
  std::size_t high = next_high_byte(line, 0);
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
    high = next_high_byte(line, end);
    room_.append(line.data() + end, high - end);
  }
  return room_;
}

}  // namespace lum
