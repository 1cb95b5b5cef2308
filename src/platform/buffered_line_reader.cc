#include "platform/buffered_line_reader.h"

#include <cstring>

#if defined(__SSE2__) && !defined(LUM_PORTABLE_SCAN)
#include <emmintrin.h>
#endif

namespace lum {
namespace {

#if defined(__SSE2__) && !defined(LUM_PORTABLE_SCAN)
// One bit for each CR or LF among the 16 bytes at `at`.
inline unsigned line_end_bits(const char* at) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i ends =
      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
  return static_cast<unsigned>(_mm_movemask_epi8(ends));
}
#endif

// The first CR or LF in [from, to), or `to`. Both line ends are looked for
// in one sweep, 32 bytes at a time where the processor offers it: every
// line of every pass goes through here, and most lines are short, so that
// nearly all are found by the first test, which then is rarely mispredicted.
inline const char* find_line_end(const char* from, const char* to) {
#if defined(__SSE2__) && !defined(LUM_PORTABLE_SCAN)
  for (; to - from >= 32; from += 32) {
    const unsigned hits = line_end_bits(from) | line_end_bits(from + 16) << 16;
    if (hits != 0) return from + __builtin_ctz(hits);
  }
  for (; to - from >= 16; from += 16) {
    const unsigned hits = line_end_bits(from);
    if (hits != 0) return from + __builtin_ctz(hits);
  }
#endif
  while (from != to && *from != '\r' && *from != '\n') ++from;
  return from;
}

}  // namespace

bool BufferedLineReader::refill(ErrorCode& code) {
  code = error_code::kNone;
  if (pos_ < len_) return true;
  if (ended_) return false;
  pos_ = 0;
  len_ = 0;
  std::size_t got = 0;
  auto source = [this](char* buffer, std::size_t capacity, std::size_t& n) { return fill(buffer, capacity, n); };
  code = text_.fill(source, buffer_.data(), buffer_.size(), got);
  if (code != error_code::kNone) return false;
  if (got == 0) {
    ended_ = true;
    return false;
  }
  len_ = got;
  return true;
}

std::size_t BufferedLineReader::line_end() const {
  const char* start = buffer_.data();
  return static_cast<std::size_t>(find_line_end(start + pos_, start + len_) - start);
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

// Most lines lie in the buffer whole with their line end and at least one
// byte after it (which tells a CR LF from a lone CR): they are handed out in
// place, without a copy, on a few tests. The rest, and a buffer to refill,
// go the careful way.
ErrorCode BufferedLineReader::read_line(std::string_view& line) {
  const char* start = buffer_.data();
#if defined(__SSE2__) && !defined(LUM_PORTABLE_SCAN)
  // Most lines are shorter than 32 bytes: one probe finds their end, and
  // with 32 bytes and one more buffered, the byte after the end is there.
  if (pos_ + 32 < len_) {
    const char* from = start + pos_;
    const unsigned hits = line_end_bits(from) | line_end_bits(from + 16) << 16;
    if (hits != 0) {
      const std::size_t at = pos_ + static_cast<std::size_t>(__builtin_ctz(hits));
      line = std::string_view(from, at - pos_);
      pos_ = at + 1 + static_cast<std::size_t>(start[at] == '\r' && start[at + 1] == '\n');
      return error_code::kNone;
    }
  }
#endif
  if (pos_ < len_) {
    const char* from = start + pos_;
    const char* end = find_line_end(from, start + len_);
    const auto at = static_cast<std::size_t>(end - start);
    if (at + 1 < len_) {
      line = std::string_view(from, static_cast<std::size_t>(end - from));
      pos_ = at + 1 + static_cast<std::size_t>(end[0] == '\r' && end[1] == '\n');
      return error_code::kNone;
    }
  }
  return read_line_carefully(line);
}

ErrorCode BufferedLineReader::read_line_carefully(std::string_view& line) {
  line = {};
  if (pos_ >= len_) {
    ErrorCode code;
    if (!refill(code)) return code != error_code::kNone ? code : error_code::kInputPastEndOfFile;
  }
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
    if (end - pos_ > kMaxLineLength - spill_.size()) {
      // The rest of the line is not read: the reading ends here.
      pos_ = end;
      spill_.clear();
      return error_code::kOutOfStringSpace;
    }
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
