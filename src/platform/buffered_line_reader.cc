#include "platform/buffered_line_reader.h"

namespace lum {

bool BufferedLineReader::refill(ErrorCode& code) {
  code = error_code::kNone;
  if (pos_ < len_) return true;
  if (ended_) return false;
  pos_ = 0;
  len_ = 0;
  std::size_t got = 0;
  code = fill(buffer_.data(), buffer_.size(), got);
  if (code != error_code::kNone) return false;
  if (got == 0) {
    ended_ = true;
    return false;
  }
  len_ = got;
  return true;
}

bool BufferedLineReader::at_end() {
  ErrorCode code;
  // A failing read is not the end: the next read_line reports it.
  return !refill(code) && code == error_code::kNone;
}

ErrorCode BufferedLineReader::read_line(std::string& line) {
  line.clear();
  ErrorCode code;
  if (!refill(code)) return code != error_code::kNone ? code : error_code::kInputPastEndOfFile;
  for (;;) {
    const char* begin = buffer_.data() + pos_;
    const char* end = buffer_.data() + len_;
    const char* p = begin;
    while (p != end && *p != '\n' && *p != '\r') ++p;
    line.append(begin, p);
    if (p != end) {
      char terminator = *p;
      pos_ = static_cast<std::size_t>(p - buffer_.data()) + 1;
      if (terminator == '\r') {
        if (!refill(code)) return code;
        if (buffer_[pos_] == '\n') ++pos_;
      }
      return error_code::kNone;
    }
    pos_ = len_;
    if (!refill(code)) return code;  // a last line without a line end
  }
}

}  // namespace lum
