#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lum {

// The lines of an index file held in memory, with a hash from a line's text
// to the lines that hold it: the search that NAME.TMP's and FAM.TMP's
// look-ups share.
//
// For speed the table is built for few cache misses: a slot is 8 bytes (the
// first line of its text and a part of the hash, so that most slots are
// passed over without reading any text), and the later lines of a text that
// stands on more than one line wait in a sorted side table. Line numbers are
// held in 32 bits: a file of 2^32 - 1 lines or more (far beyond what memory
// holds as lines) throws std::bad_alloc.
class LineIndex {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // The lines in file order. No line may be added after the first find().
  void add_line(std::string_view line);

  std::size_t line_count() const { return offsets_.size() - 1; }
  std::string_view line(std::size_t n) const {
    return std::string_view(text_).substr(offsets_[n], offsets_[n + 1] - offsets_[n]);
  }

  // The first line equal to `text` at or after line `from`, else the first
  // equal line of all; kNone when no line equals it.
  std::size_t find(std::string_view text, std::size_t from);

 private:
  struct Slot {
    std::uint32_t first_line_plus_one = 0;  // 0 for a free slot
    std::uint32_t tag = 0;                  // kRepeated: the text stands on more lines
  };
  static constexpr std::uint32_t kRepeated = 1;

  static std::uint32_t tag_of(std::size_t hash) {
    return static_cast<std::uint32_t>(hash >> 32) & ~kRepeated;
  }
  void build();
  // The slot where `text` lies or would go.
  std::size_t slot_of(std::string_view text, std::size_t hash) const;
  // The first line at or after `from` among the later lines of the text
  // whose first line is `first`, else `first`.
  std::size_t repeated_line_from(std::size_t first, std::size_t from) const;

  std::string text_;                     // every line, end to end
  std::vector<std::size_t> offsets_{0};  // line n is [offsets_[n], offsets_[n + 1])
  bool built_ = false;
  std::vector<Slot> slots_;
  // For texts on more than one line: (first line, later line), ascending.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> repeats_;
};

}  // namespace lum
