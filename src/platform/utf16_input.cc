#include "platform/utf16_input.h"

#include <cstring>

#include "platform/utf8.h"

namespace lum {
namespace {

constexpr unsigned kReplacement = 0xFFFD;

bool is_high_surrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

ErrorCode Utf16Input::fill(const Source& source, char* buffer, std::size_t capacity, std::size_t& got) {
  if (decoding_) return decode(source, buffer, capacity, got);
  if (!checked_) {
    if (ErrorCode code = check_mark(source)) return code;
    if (decoding_) return decode(source, buffer, capacity, got);
  }
  // The file's first bytes, read to look for a mark, then what follows.
  got = 0;
  while (pending_pos_ < pending_end_ && got < capacity) buffer[got++] = pending_[pending_pos_++];
  if (got == capacity) return error_code::kNone;
  std::size_t more = 0;
  ErrorCode code = source(buffer + got, capacity - got, more);
  got += more;
  return code;
}

ErrorCode Utf16Input::check_mark(const Source& source) {
  std::size_t have = 0;
  while (have < 2) {
    std::size_t got = 0;
    if (ErrorCode code = source(pending_.data() + have, 2 - have, got)) return code;
    if (got == 0) break;
    have += got;
  }
  checked_ = true;
  const bool little = have == 2 && pending_[0] == '\xFF' && pending_[1] == '\xFE';
  const bool big = have == 2 && pending_[0] == '\xFE' && pending_[1] == '\xFF';
  // Without a mark, a GEDCOM file's first character, "0", tells the order.
  const bool bare_little = have == 2 && pending_[0] == '0' && pending_[1] == '\0';
  const bool bare_big = have == 2 && pending_[0] == '\0' && pending_[1] == '0';
  decoding_ = little || big || bare_little || bare_big;
  big_endian_ = big || bare_big;
  pending_pos_ = 0;
  pending_end_ = decoding_ ? 0 : have;
  if (!decoding_) return error_code::kNone;
  raw_.resize(64 * 1024);
  if (bare_little || bare_big) {
    // The two bytes are the first unit.
    raw_[0] = pending_[0];
    raw_[1] = pending_[1];
    raw_end_ = 2;
  }
  return error_code::kNone;
}

ErrorCode Utf16Input::top_up(const Source& source) {
  // Four bytes hold a whole surrogate pair, so with that many decode can judge a high surrogate
  // without another read. At most three bytes are left to move to the front.
  if (held() >= 4 || source_ended_) return error_code::kNone;
  std::memmove(raw_.data(), raw_.data() + raw_pos_, held());
  raw_end_ = held();
  raw_pos_ = 0;
  while (raw_end_ < 4) {
    std::size_t got = 0;
    if (ErrorCode code = source(raw_.data() + raw_end_, raw_.size() - raw_end_, got)) return code;
    if (got == 0) {
      source_ended_ = true;
      break;
    }
    raw_end_ += got;
  }
  return error_code::kNone;
}

unsigned Utf16Input::unit_at(std::size_t at) const {
  const auto first = static_cast<unsigned char>(raw_[at]);
  const auto second = static_cast<unsigned char>(raw_[at + 1]);
  return big_endian_ ? (first << 8 | second) : (second << 8 | first);
}

ErrorCode Utf16Input::decode(const Source& source, char* buffer, std::size_t capacity, std::size_t& got) {
  got = 0;
  while (got < capacity) {
    // A character can straddle two fills: with one byte of room left, E2 82 AC gives E2 now and 82
    // AC on the next call.
    if (pending_pos_ < pending_end_) {
      buffer[got++] = pending_[pending_pos_++];
      continue;
    }
    if (ErrorCode code = top_up(source)) return code;
    if (held() == 0) break;
    unsigned code_point = kReplacement;  // also for a last odd byte
    std::size_t used = held() == 1 ? 1 : 2;
    if (used == 2) {
      const unsigned unit = unit_at(raw_pos_);
      // A surrogate without its partner uses up only its own two bytes, so the unit after it is
      // still decoded by itself.
      if (is_high_surrogate(unit) && held() >= 4 && is_low_surrogate(unit_at(raw_pos_ + 2))) {
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        code_point = 0x10000 + ((unit - 0xD800) << 10) + (unit_at(raw_pos_ + 2) - 0xDC00);
        used = 4;
      } else if (!is_high_surrogate(unit) && !is_low_surrogate(unit)) {
        code_point = unit;
      }
    }
    raw_pos_ += used;
    pending_pos_ = 0;
    pending_end_ = encode_utf8(code_point, pending_.data());
  }
  return error_code::kNone;
}

}  // namespace lum
