#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lum {

// NAME.TMP held in memory beside the file on disk, searched the way the
// file is read: from where the previous look-up stopped to the end, then
// from the first line once more. Which of several equal lines is found, and
// where the next look-up starts, are exactly those of that reading; only
// the cost differs (a hash from a line's text to its line numbers).
class NameIndex {
 public:
  // The lines in file order, as they are written to NAME.TMP.
  void add_line(std::string_view line);

  struct Found {
    bool found = false;
    // The individual's name: its name line without the first seven
    // characters; empty when the line after the cross-reference is no
    // "1 NAME" line (an individual without a name).
    std::string_view name;
  };

  // Looks for a line equal to `sought`. No lines may be added afterwards.
  Found lookup(std::string_view sought);

  // The number of the line the next read would take (0 = the first).
  std::size_t read_position() const { return position_; }
  std::size_t line_count() const { return offsets_.size() - 1; }

 private:
  // One distinct text: the number of its first line, plus one (0 for a free
  // slot), and a part of its hash, so that most slots are passed over
  // without reading their text; the lowest bit tells that the text stands
  // on more than one line.
  struct Slot {
    std::size_t first_line_plus_one = 0;
    std::uint32_t tag = 0;
  };
  static constexpr std::uint32_t kRepeated = 1;

  std::string_view line(std::size_t n) const {
    return std::string_view(text_).substr(offsets_[n], offsets_[n + 1] - offsets_[n]);
  }
  static std::uint32_t tag_of(std::size_t hash) { return static_cast<std::uint32_t>(hash >> 32) & ~kRepeated; }
  void build();
  // The slot where `text` lies or would go.
  std::size_t slot_of(std::string_view text, std::size_t hash) const;
  // The line holding the same text as `first` that a reading from
  // `position_` meets first.
  std::size_t repeated_line_from(std::size_t first) const;

  std::string text_;                     // every line, end to end
  std::vector<std::size_t> offsets_{0};  // line n is [offsets_[n], offsets_[n + 1])
  bool built_ = false;
  std::vector<Slot> slots_;
  // For texts on more than one line: (first line, later line), ascending.
  std::vector<std::pair<std::size_t, std::size_t>> repeats_;
  std::size_t position_ = 0;
};

}  // namespace lum
