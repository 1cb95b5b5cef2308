#include "datafile/record.h"

#include <cstdint>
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

namespace {

// Copies `n` bytes, at most 64, as two overlapping copies of a fixed size
// (1, 2, 4, 8, 16 or 32 bytes): a few moves where a call to memcpy would
// decide the same at more cost. Every event record's fields pass here.
inline void copy_short(char* to, const char* from, std::size_t n) {
  auto pair = [&](auto width) {
    decltype(width) head, tail;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + n - sizeof tail, sizeof tail);
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + n - sizeof tail, &tail, sizeof tail);
  };
  struct Sixteen {
    unsigned char bytes[16];
  };
  struct ThirtyTwo {
    unsigned char bytes[32];
  };
  if (n >= 32) {
    pair(ThirtyTwo{});
  } else if (n >= 16) {
    pair(Sixteen{});
  } else if (n >= 8) {
    pair(std::uint64_t{});
  } else if (n >= 4) {
    pair(std::uint32_t{});
  } else if (n >= 2) {
    pair(std::uint16_t{});
  } else if (n == 1) {
    *to = *from;
  }
}

constexpr std::size_t kShort = 64;
constexpr char kBlanks[kShort + 1] = "                                                                ";

}  // namespace

void Record::set(Field field, std::string_view value) {
  char* out = bytes_.data() + field.offset;
  std::size_t n = kept_length(value, field.width);
  if (field.width <= kShort) {
    copy_short(out + n, kBlanks, field.width - n);
    copy_short(out, value.data(), n);
    return;
  }
  if (n > 0) std::memcpy(out, value.data(), n);
  std::memset(out + n, ' ', field.width - n);
}

}  // namespace lum
