#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

#include "platform/program_error.h"

namespace lum {

// The stage between a file's bytes and the line splitting: a file that
// begins with a UTF-16 byte-order mark (FF FE little-endian, FE FF
// big-endian) is handed on as UTF-8 without its mark, unit by unit, a
// surrogate without its partner and a last odd byte each as U+FFFD; so is a
// file without a mark whose first two bytes are "0" and a zero byte (little-
// endian) or a zero byte and "0" (big-endian), a GEDCOM file's "0 HEAD".
// Every other file is handed on byte for byte, as read.
class Utf16Input {
 public:
  // Reads up to `capacity` bytes of the file; `got` 0 means its end.
  using Source = std::function<ErrorCode(char* buffer, std::size_t capacity, std::size_t& got)>;

  // Up to `capacity` bytes for the line splitting; `got` 0 only at the end.
  ErrorCode fill(const Source& source, char* buffer, std::size_t capacity, std::size_t& got);

 private:
  // Reads the file's first two bytes; decoding_ when they are a mark or
  // "0" in UTF-16.
  ErrorCode check_mark(const Source& source);
  ErrorCode decode(const Source& source, char* buffer, std::size_t capacity, std::size_t& got);
  // At least 4 undecoded bytes held, unless the file ends first.
  ErrorCode top_up(const Source& source);
  unsigned unit_at(std::size_t at) const;
  std::size_t held() const { return raw_end_ - raw_pos_; }

  bool checked_ = false;
  bool decoding_ = false;
  bool big_endian_ = false;
  bool source_ended_ = false;
  // The file's bytes not yet decoded.
  std::vector<char> raw_;
  std::size_t raw_pos_ = 0;
  std::size_t raw_end_ = 0;
  // A character's UTF-8 bytes that did not fit into the last fill, or the
  // first bytes of a file without a mark.
  std::array<char, 4> pending_{};
  std::size_t pending_pos_ = 0;
  std::size_t pending_end_ = 0;
};

}  // namespace lum
