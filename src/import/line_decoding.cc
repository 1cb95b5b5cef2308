/*
 * Settles which character set a file is in while its lines are being turned into UTF-8. A finding
 * reading records whether each line beyond ASCII was valid UTF-8 and which set it was read in.
 * note_line() can switch the set partway, and read_again() then compares the sets used with the
 * one found.
 */
#include "import/line_decoding.h"

#include "import/gedcom_text.h"
#include "platform/utf8.h"

namespace lum {

LineDecoding LineDecoding::found_by(const LineDecoding& finding) {
  return known(finding.character_set(), finding.all_valid_utf8());
}

LineDecoding LineDecoding::known(TextEncoding set, bool all_valid_utf8) {
  LineDecoding decoding;
  decoding.finding_ = false;
  decoding.header_open_ = false;
  decoding.declared_ = set;
  decoding.reading_ = all_valid_utf8 ? TextEncoding::kUtf8 : set;
  decoding.all_valid_utf8_ = all_valid_utf8;
  decoding.identity_ = all_valid_utf8;
  return decoding;
}

std::string_view LineDecoding::decode_beyond_ascii(std::string_view line, std::string& room) {
  if (all_ascii(line)) return line;  // the same in every set
  bool valid = true;
  if (finding_) {
    // ASCII lines have returned by now, so they can never cause a second reading.
    beyond_ascii_in_[static_cast<std::size_t>(reading_)] = true;
    valid = valid_utf8(line);
    if (!valid) all_valid_utf8_ = false;
  } else if (reading_ == TextEncoding::kUtf8) {
    valid = valid_utf8(line);
  }
  if (reading_ == TextEncoding::kUtf8 && valid) return line;
  room.clear();
  append_as_utf8(line, reading_, room);
  return room;
}

void LineDecoding::note_line(std::string_view line) {
  if (begins_with(line, "0 ")) {
    if (++level_zero_lines_ == 2) header_open_ = false;
    return;
  }
  // The tag exactly CHAR, with or without a value.
  if (begins_with(line, "1 CHAR") && (line.size() == 6 || line[6] == ' ')) {
    declared_ = encoding_of_char_value(cut_after(line, 7));
    header_open_ = false;
    // Must come before reading_ changes: afterwards the two sets would be equal and no reading
    // would be given up.
    if (*declared_ != reading_ && beyond_ascii_in_[static_cast<std::size_t>(reading_)]) abandoned_ = true;
    reading_ = *declared_;
  }
}

LineDecoding LineDecoding::for_reading_again() const {
  if (!abandoned_) return found_by(*this);
  // The reading stopped early, so its all_valid_utf8_ does not cover the whole file: the new one
  // starts finding afresh.
  LineDecoding decoding;
  decoding.header_open_ = false;  // the same header names the same set
  decoding.declared_ = declared_;
  decoding.reading_ = *declared_;
  return decoding;
}

TextEncoding LineDecoding::character_set() const {
  if (all_valid_utf8_) return TextEncoding::kUtf8;
  return declared_.value_or(TextEncoding::kUtf8);
}

bool LineDecoding::read_again() const {
  if (!finding_) return false;
  if (abandoned_) return true;
  const TextEncoding set = character_set();
  // If the header names another set but all lines are valid UTF-8, one line beyond ASCII read in
  // that set is enough for true.
  for (std::size_t k = 0; k < beyond_ascii_in_.size(); ++k) {
    if (beyond_ascii_in_[k] && static_cast<TextEncoding>(k) != set) return true;
  }
  return false;
}

}  // namespace lum
