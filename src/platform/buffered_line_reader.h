#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/utf16_input.h"

namespace lum {

// The longest line a reader hands out. A longer one is
// kOutOfStringSpace: a file of one endless line (a huge file of zero bytes,
// say) must not take all memory.
inline constexpr std::size_t kMaxLineLength = 1024 * 1024;

// Splits a byte stream into lines at CR LF, a lone LF or a lone CR. The
// source of the bytes is the subclass's fill(), seen through Utf16Input (a
// UTF-16 file is split as UTF-8). What it holds is bounded: the buffer and
// at most one line of kMaxLineLength.
class BufferedLineReader : public InputFile {
 public:
  // A buffer larger than the longest line would let longer lines by.
  explicit BufferedLineReader(std::size_t buffer_size = 64 * 1024)
      : buffer_(buffer_size < kMaxLineLength ? buffer_size : kMaxLineLength) {}

  ErrorCode read_line(std::string& line) override;
  ErrorCode read_line(std::string_view& line) override;
  bool at_end() override;

 protected:
  // Reads up to `capacity` bytes; `got` 0 means the end of the stream.
  virtual ErrorCode fill(char* buffer, std::size_t capacity, std::size_t& got) = 0;

 private:
  // Makes sure unread bytes are buffered; false at the end of the stream.
  bool refill(ErrorCode& code);
  // Where the line that starts at pos_ ends in the buffer: the next CR or
  // LF, or len_ when the buffer holds neither.
  std::size_t line_end() const;
  // read_line() beyond its usual case: a refill, a line end at the
  // buffer's end, a line spanning refills.
  ErrorCode read_line_carefully(std::string_view& line);
  // A line that the buffer does not hold whole with its line end (it
  // spans refills, or its CR is the buffer's last byte), gathered in spill_
  // up to kMaxLineLength.
  ErrorCode read_spanning_line(std::string_view& line);

  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool ended_ = false;
  std::string spill_;
  Utf16Input text_;
};

}  // namespace lum
