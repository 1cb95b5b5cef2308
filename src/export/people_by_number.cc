#include "export/people_by_number.h"

#include <cstring>

namespace lum {
namespace {

// The value of a number of six digits, as the import writes them, or -1;
// the digits tested and added up all at once, a byte each.
int six_digit_value(std::uint64_t key) {
  constexpr std::uint64_t kHighHalves = 0xF0F0F0F0F0F0ull;
  constexpr std::uint64_t kZeros = 0x303030303030ull;
  constexpr std::uint64_t kSixes = 0x060606060606ull;
  // Every byte 0x30 to 0x39: its high half 3, and still 3 once 6 is added
  // to its low half.
  if ((key >> 48) != 0 || (key & kHighHalves) != kZeros || ((key + kSixes) & kHighHalves) != kZeros) return -1;
  const std::uint64_t digits = key - kZeros;  // the first digit in the lowest byte
  const std::uint64_t pairs = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FFull;
  return static_cast<int>((pairs & 0xFF) * 10000 + ((pairs >> 16) & 0xFF) * 100 + ((pairs >> 32) & 0xFF));
}

}  // namespace

std::uint64_t PeopleByNumber::key_of(std::string_view field) {
  std::uint32_t low = 0;
  std::uint16_t high = 0;
  std::memcpy(&low, field.data(), 4);
  std::memcpy(&high, field.data() + 4, 2);
  return low | std::uint64_t{high} << 32;
}

PeopleByNumber::Id PeopleByNumber::find_or_add(std::uint64_t key, Id next) {
  if (const int value = six_digit_value(key); value >= 0) {
    if (by_digits_.empty()) by_digits_.assign(kSixDigitNumbers, kNone);
    if (by_digits_[value] == kNone) by_digits_[value] = next;
    return by_digits_[value];
  }
  for (const Recent& recent : recent_) {
    if (recent.key == key && recent.id != kNone) return recent.id;
  }
  const Id id = hashed_.add(key, next);
  recent_[recent_next_] = {key, id};
  recent_next_ = (recent_next_ + 1) % recent_.size();
  return id;
}

PeopleByNumber::Id PeopleByNumber::find(std::uint64_t key) const {
  if (const int value = six_digit_value(key); value >= 0) {
    return by_digits_.empty() ? kNone : by_digits_[value];
  }
  return hashed_.find(key);
}

void PeopleByNumber::prefetch(std::uint64_t key) const {
  if (const int value = six_digit_value(key); value >= 0) {
    if (!by_digits_.empty()) lum::prefetch(&by_digits_[static_cast<std::size_t>(value)]);
  } else {
    hashed_.prefetch(key);
  }
}

void PeopleByNumber::clear() {
  std::vector<Id>().swap(by_digits_);
  hashed_.clear();
  recent_ = {};
}

}  // namespace lum
