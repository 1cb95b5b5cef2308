#include "import/person_numbers.h"

#include <algorithm>
#include <cstring>

#include "datafile/record.h"
#include "import/event_record_builder.h"
#include "platform/hash_mixer.h"

namespace lum {
namespace {

bool has_repeat(std::vector<std::uint64_t>& keys) {
  std::sort(keys.begin(), keys.end());
  return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
}

}  // namespace

std::uint64_t PersonNumbers::key_of(std::string_view cross_reference, std::uint32_t& digits) {
  // The field's six bytes, and the few after them that tell whether the
  // cut falls inside a character, are all the key needs: a cross-reference
  // may be 1 MiB long.
  const std::string padded = pad_number(cross_reference_number(cross_reference).substr(0, 16));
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

void PersonNumbers::mark_number(std::string_view cross_reference) {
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

bool PersonNumbers::marked_a_repeat() {
  const bool repeat = repeated_ || has_repeat(other_keys_);
  repeated_ = false;
  seen_digits_ = {};
  other_keys_ = {};
  return repeat;
}

void PersonNumbers::LineSet::add(std::size_t line) {
  if (line / 64 >= words_.size()) words_.resize(line / 64 + 1);
  words_[line / 64].bits |= std::uint64_t{1} << (line % 64);
}

void PersonNumbers::LineSet::count_ranks() {
  std::uint64_t before = 0;
  for (Word& word : words_) {
    word.before = before;
    before += static_cast<std::uint64_t>(__builtin_popcountll(word.bits));
  }
}

std::size_t PersonNumbers::LineSet::rank(std::size_t line) const {
  const Word& word = words_[line / 64];
  const std::uint64_t below = (std::uint64_t{1} << (line % 64)) - 1;
  return static_cast<std::size_t>(word.before + static_cast<std::uint64_t>(__builtin_popcountll(word.bits & below)));
}

void PersonNumbers::note(std::string_view cross_reference, std::size_t name_index_line) {
  ++noted_;
  if (name_index_line != kNoLine) noted_lines_.add(name_index_line);
  longest_ = std::max(longest_, cross_reference.size());
  mark_number(cross_reference);
}

bool PersonNumbers::may_collide() {
  const bool repeat = marked_a_repeat();
  collecting_ = repeat;
  short_ = repeat && longest_ <= kShortText;
  if (repeat) {
    noted_lines_.count_ranks();
  } else {
    noted_lines_ = {};
  }
  // At most four fifths full for pass 1's lines: pass 2 reads the same ones.
  if (short_) short_table_.reserve(noted_);
  return repeat;
}

PersonNumbers::ShortKey PersonNumbers::short_key(std::string_view cross_reference) {
  ShortKey key{};
  key[0] = static_cast<char>(cross_reference.size());
  // An empty one may have no bytes to copy from at all.
  if (!cross_reference.empty()) std::memcpy(key.data() + 1, cross_reference.data(), cross_reference.size());
  return key;
}

std::uint64_t PersonNumbers::ShortKeyHash::operator()(const ShortKey& key) const {
  std::uint64_t head = 0;
  std::uint32_t tail = 0;
  std::memcpy(&head, key.data(), sizeof head);
  std::memcpy(&tail, key.data() + sizeof head, sizeof tail);
  return mix_bits(head ^ (static_cast<std::uint64_t>(tail) << 29));
}

std::uint32_t PersonNumbers::add_short(const ShortKey& key) {
  const std::uint32_t order = short_table_.add(key, distinct_ + 1);
  if (order != distinct_ + 1) return order;  // the same individual on a later line
  ++distinct_;
  // Its number, among the distinct ones.
  mark_number(std::string_view(key.data() + 1, static_cast<unsigned char>(key[0])));
  return order;
}

// The slots of a few lines are fetched before any of them is read, so that
// the fetches overlap instead of waiting one after another; the lines are
// then added in their order.
void PersonNumbers::add_short_later(std::string_view cross_reference) {
  const ShortKey key = short_key(cross_reference);
  short_table_.prefetch(key);
  pending_[pending_count_++] = key;
  if (pending_count_ == pending_.size()) add_pending();
}

void PersonNumbers::add_pending() {
  for (std::size_t k = 0; k < pending_count_; ++k) keep_line_order(add_short(pending_[k]));
  pending_count_ = 0;
}

void PersonNumbers::collect(std::string_view cross_reference) {
  if (!collecting_) return;
  if (short_ && cross_reference.size() > kShortText) {
    add_pending();
    // Longer than any pass 1 saw, which read the same lines: never so in
    // practice, but then the texts so far, in their order, go where all
    // lines go, and so does the rest.
    std::vector<const ShortKey*> in_order(distinct_);
    short_table_.for_each([&](const ShortKey& key, std::uint32_t order) { in_order[order - 1] = &key; });
    for (const ShortKey* key : in_order) {
      cross_references_.add_line(std::string_view(key->data() + 1, static_cast<unsigned char>((*key)[0])));
    }
    short_ = false;
    short_table_.clear();
    lines_before_long_ = collected_;
    distinct_before_long_ = distinct_;
    distinct_ = 0;
    marked_a_repeat();  // the lines' numbers are compared at the end
  }
  if (short_) {
    add_short_later(cross_reference);
  } else {
    cross_references_.add_line(cross_reference);
    keep_line_order(0);  // known at the end
  }
}

// While every line is a new individual, the k-th line's number is k + 1:
// only a file with an individual on several lines needs them kept.
void PersonNumbers::keep_line_order(std::uint32_t order) {
  if (in_sequence_ && order == collected_ + 1) {
    ++collected_;
    return;
  }
  if (in_sequence_) {
    in_sequence_ = false;
    line_orders_.resize(collected_);
    for (std::size_t k = 0; k < collected_; ++k) line_orders_[k] = static_cast<std::uint32_t>(k + 1);
  }
  line_orders_.push_back(order);
  ++collected_;
}

std::uint32_t PersonNumbers::line_order(std::size_t line) const {
  return in_sequence_ ? static_cast<std::uint32_t>(line + 1) : line_orders_[line];
}

void PersonNumbers::parent_found(std::size_t family_index_line, std::size_t name_index_line) {
  if (!collecting_) return;
  parent_lines_.add(family_index_line);
  parent_orders_.push_back(
      noted_lines_.has(name_index_line) ? static_cast<std::uint32_t>(noted_lines_.rank(name_index_line)) : kUnknown);
}

void PersonNumbers::finish_collecting(std::size_t family_index_lines) {
  if (!collecting_) return;
  collecting_ = false;
  noted_lines_ = {};
  add_pending();
  if (short_) {
    renumbered_ = marked_a_repeat();
  } else {
    number_long_lines();
  }
  if (!renumbered_) {
    short_table_.clear();
    cross_references_ = LineIndex();
    xref_orders_ = {};
    line_orders_ = {};
    collected_ = 0;
    parent_lines_ = {};
    parent_orders_ = {};
    order_at_line_ = {};
    return;
  }
  // Each parent found: the number of the line that pass 1 found it on.
  for (std::uint32_t& order : parent_orders_) {
    order = order < collected_ ? line_order(order) : kUnknown;
    if (order == kUnknown) looked_up_by_text_ = true;
  }
  family_index_lines_ = family_index_lines;
}

void PersonNumbers::number_long_lines() {
  const std::size_t lines = cross_references_.line_count();
  xref_orders_.assign(lines, 0);
  std::vector<std::uint64_t> keys;
  std::uint32_t next = 0;
  for (std::size_t n = 0; n < lines; ++n) {
    const std::string_view text = cross_references_.line(n);
    // The same cross-reference on a later line is the same individual.
    const std::size_t first = cross_references_.find(text, 0).line;
    if (first != n) {
      xref_orders_[n] = xref_orders_[first];
      continue;
    }
    xref_orders_[n] = ++next;
    std::uint32_t digits = 0;
    keys.push_back(key_of(text, digits));
  }
  renumbered_ = has_repeat(keys);
  // The lines after the table turned long are its lines after the distinct
  // ones that the short table held until then.
  for (std::size_t p = lines_before_long_; p < collected_; ++p) {
    line_orders_[p] = xref_orders_[distinct_before_long_ + (p - lines_before_long_)];
  }
}

std::uint32_t PersonNumbers::order_of(std::string_view cross_reference) {
  if (!renumbered_ || texts_forgotten_) return 0;
  if (short_) {
    if (cross_reference.size() > kShortText) return 0;  // none so long was collected
    const std::uint32_t order = short_table_.find(short_key(cross_reference));
    return order == ShortTable::kNone ? 0 : order;
  }
  const LineIndex::Cursor found = cross_references_.find(cross_reference, 0);
  return found.line == LineIndex::kNone ? 0 : xref_orders_[found.line];
}

// Read in sequence, where a look-up would read the table at random.
std::uint32_t PersonNumbers::order_of_next_individual(std::string_view cross_reference) {
  if (!renumbered_) return 0;
  if (next_line_ < collected_) return line_order(next_line_++);
  return order_of(cross_reference);
}

// Pass 3 no longer holds NAME.TMP: the parents' numbers are spread out by
// FAM.TMP line, so that a look-up reads one place, which can be fetched
// early.
void PersonNumbers::pass_three_starts() {
  if (!renumbered_) return;
  if (!looked_up_by_text_) {
    short_table_.clear();
    cross_references_ = LineIndex();
    xref_orders_ = {};
    texts_forgotten_ = true;
  }
  order_at_line_.assign(family_index_lines_, kUnknown);
  std::size_t next = 0;
  for (std::size_t line = 0; line < family_index_lines_ && next < parent_orders_.size(); ++line) {
    if (parent_lines_.has(line)) order_at_line_[line] = parent_orders_[next++];
  }
  parent_lines_ = {};
  parent_orders_ = {};
}

void PersonNumbers::family_index_read(std::size_t lines) {
  if (lines != family_index_lines_) order_at_line_ = {};
}

void PersonNumbers::fetch_parent_early(std::size_t family_index_line) const {
  if (family_index_line < order_at_line_.size()) prefetch(&order_at_line_[family_index_line]);
}

std::uint32_t PersonNumbers::order_of_parent(std::string_view cross_reference, std::size_t family_index_line) {
  if (!renumbered_) return 0;
  if (family_index_line < order_at_line_.size() && order_at_line_[family_index_line] != kUnknown) {
    return order_at_line_[family_index_line];
  }
  return order_of(cross_reference);
}

}  // namespace lum
