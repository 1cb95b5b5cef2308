#include "import/person_numbers.h"

#include <algorithm>
#include <cstring>

#include "datafile/record.h"
#include "import/event_record_builder.h"

namespace lum {
namespace {

bool has_repeat(std::vector<std::uint64_t>& keys) {
  std::sort(keys.begin(), keys.end());
  return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
}

}  // namespace

std::uint64_t PersonNumbers::key_of(std::string_view cross_reference, std::uint32_t& digits) {
  const std::string padded = pad_number(cross_reference_number(cross_reference));
  const std::string_view number = std::string_view(padded).substr(0, kept_length(padded, 6));
  // Fewer than six bytes where the cut left out a character.
  digits = number.size() == 6 ? 0 : kNotDigits;
  for (std::size_t k = 0; k < number.size() && digits != kNotDigits; ++k) {
    const char c = number[k];
    digits = c >= '0' && c <= '9' ? digits * 10 + static_cast<std::uint32_t>(c - '0') : kNotDigits;
  }
  // Up to six bytes and their count: distinct numbers, distinct keys.
  std::uint64_t key = number.size();
  std::memcpy(reinterpret_cast<char*>(&key) + 1, number.data(), number.size());
  return key;
}

void PersonNumbers::note(std::string_view cross_reference) {
  std::uint32_t digits = 0;
  const std::uint64_t key = key_of(cross_reference, digits);
  if (digits == kNotDigits) {
    other_keys_.push_back(key);
    return;
  }
  if (seen_digits_.empty()) seen_digits_.resize(kNotDigits / 64 + 1);
  std::uint64_t& word = seen_digits_[digits / 64];
  const std::uint64_t bit = std::uint64_t{1} << (digits % 64);
  if ((word & bit) != 0) repeated_ = true;
  word |= bit;
}

bool PersonNumbers::may_collide() {
  if (!repeated_ && has_repeat(other_keys_)) repeated_ = true;
  seen_digits_ = {};
  other_keys_ = {};
  collecting_ = repeated_;
  return repeated_;
}

void PersonNumbers::collect(std::string_view cross_reference) {
  if (collecting_) cross_references_.add_line(cross_reference);
}

void PersonNumbers::finish_collecting() {
  if (!collecting_) return;
  collecting_ = false;
  const std::size_t lines = cross_references_.line_count();
  order_.assign(lines, 0);
  std::vector<std::uint64_t> keys;
  std::uint32_t next = 0;
  for (std::size_t n = 0; n < lines; ++n) {
    const std::string_view text = cross_references_.line(n);
    // The same cross-reference on a later line is the same individual.
    if (cross_references_.find(text, 0).line != n) continue;
    order_[n] = ++next;
    std::uint32_t digits = 0;
    keys.push_back(key_of(text, digits));
  }
  renumbered_ = has_repeat(keys);
  if (!renumbered_) {
    cross_references_ = LineIndex();
    order_ = {};
  }
}

std::uint32_t PersonNumbers::order_of(std::string_view cross_reference) {
  if (!renumbered_) return 0;
  const LineIndex::Cursor found = cross_references_.find(cross_reference, 0);
  return found.line == LineIndex::kNone ? 0 : order_[found.line];
}

}  // namespace lum
