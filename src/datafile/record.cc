#include "datafile/record.h"

#include <cstring>

namespace lum {

namespace {

bool is_continuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

// The bytes of the character a lead byte begins; 0 for any other byte.
std::size_t announced_length(unsigned char byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return 2;
  if (byte >= 0xE0 && byte <= 0xEF) return 3;
  if (byte >= 0xF0 && byte <= 0xF4) return 4;
  return 0;
}

}  // namespace

std::size_t kept_length(std::string_view value, std::size_t width) {
  if (value.size() <= width) return value.size();
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(value[i]); };
  if (!is_continuation(byte(width))) return width;
  // A character is at most 4 bytes: its lead lies within the last 3 kept.
  for (std::size_t lead = width; lead > 0 && width - lead < 3;) {
    --lead;
    if (is_continuation(byte(lead))) continue;
    return width - lead < announced_length(byte(lead)) ? lead : width;
  }
  return width;
}

void Record::set(Field field, std::string_view value) {
  char* out = bytes_.data() + field.offset;
  std::size_t n = kept_length(value, field.width);
  if (n > 0) std::memcpy(out, value.data(), n);
  std::memset(out + n, ' ', field.width - n);
}

}  // namespace lum
