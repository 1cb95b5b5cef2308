#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace lum {

// Splits a byte stream into lines at CR LF, a lone LF or a lone CR. The
// source of the bytes is the subclass's fill().
class BufferedLineReader : public InputFile {
 public:
  explicit BufferedLineReader(std::size_t buffer_size = 64 * 1024) : buffer_(buffer_size) {}

  ErrorCode read_line(std::string& line) override;
  bool at_end() override;

 protected:
  // Reads up to `capacity` bytes; `got` 0 means the end of the stream.
  virtual ErrorCode fill(char* buffer, std::size_t capacity, std::size_t& got) = 0;

 private:
  // Makes sure unread bytes are buffered; false at the end of the stream.
  bool refill(ErrorCode& code);

  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool ended_ = false;
};

}  // namespace lum
