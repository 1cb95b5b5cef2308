#include "datafile/record.h"

#include <cstring>

#include "platform/utf8.h"

namespace lum {

std::size_t kept_length(std::string_view value, std::size_t width) {
  if (value.size() <= width) return value.size();
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(value[i]); };
  if (!is_utf8_continuation(byte(width))) return width;
  // A character is at most 4 bytes: its lead lies within the last 3 kept.
  for (std::size_t lead = width; lead > 0 && width - lead < 3;) {
    --lead;
    if (is_utf8_continuation(byte(lead))) continue;
    return width - lead < utf8_sequence_length(byte(lead)) ? lead : width;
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
