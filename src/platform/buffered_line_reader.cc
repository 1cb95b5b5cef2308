#include "platform/buffered_line_reader.h"

#include <algorithm>
#include <cstring>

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
  ends_known_ = false;
  return true;
}

std::size_t BufferedLineReader::line_end() {
  auto find = [&](char c) {
    const void* hit = std::memchr(buffer_.data() + pos_, c, len_ - pos_);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - buffer_.data()) : len_;
  };
  if (!ends_known_ || next_lf_ < pos_) next_lf_ = find('\n');
  if (!ends_known_ || next_cr_ < pos_) next_cr_ = find('\r');
  ends_known_ = true;
  return std::min(next_lf_, next_cr_);
}

bool BufferedLineReader::at_end() {
  ErrorCode code;
  // A failing read is not the end: the next read_line reports it.
  return !refill(code) && code == error_code::kNone;
}

ErrorCode BufferedLineReader::read_line(std::string& line) {
  std::string_view view;
  ErrorCode code = read_line(view);
  line.assign(view);
  return code;
}

// Most lines lie in the buffer whole, line end included: they are handed out
// in place, without a copy.
ErrorCode BufferedLineReader::read_line(std::string_view& line) {
  line = {};
  ErrorCode code;
  if (!refill(code)) return code != error_code::kNone ? code : error_code::kInputPastEndOfFile;
  const std::size_t end = line_end();
  const bool held_whole = end != len_ && (buffer_[end] == '\n' || end + 1 < len_);
  if (!held_whole) return read_spanning_line(line);
  line = std::string_view(buffer_.data() + pos_, end - pos_);
  pos_ = end + 1;
  if (buffer_[end] == '\r' && buffer_[pos_] == '\n') ++pos_;
  return error_code::kNone;
}

ErrorCode BufferedLineReader::read_spanning_line(std::string_view& line) {
  spill_.clear();
  ErrorCode code = error_code::kNone;
  for (;;) {
    const std::size_t end = line_end();
    spill_.append(buffer_.data() + pos_, end - pos_);
    if (end != len_) {
      const char terminator = buffer_[end];
      pos_ = end + 1;
      // A CR as the buffer's last byte: an LF may begin the next fill.
      if (terminator == '\r' && refill(code) && buffer_[pos_] == '\n') ++pos_;
      break;
    }
    pos_ = len_;
    if (!refill(code)) break;  // a last line without a line end
  }
  line = spill_;
  return code;
}

}  // namespace lum
