#include "export/character_set.h"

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

std::string_view LineTranscoder::transcoded(std::string_view line) {
  room_.clear();
  append_as_utf8(line, *read_as_, room_);
  return room_;
}

}  // namespace lum
