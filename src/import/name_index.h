#pragma once

#include <cstddef>
#include <string>
#include <string_view>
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
  static constexpr std::size_t kEmpty = 0;

  std::string_view line(std::size_t n) const {
    return std::string_view(text_).substr(offsets_[n], offsets_[n + 1] - offsets_[n]);
  }
  void build();
  // The group of lines equal to `text`, or groups_.size() when none.
  std::size_t group_of(std::string_view text) const;
  // The slot where `text` lies or would go.
  std::size_t slot_of(std::string_view text) const;

  std::string text_;                      // every line, end to end
  std::vector<std::size_t> offsets_{0};   // line n is [offsets_[n], offsets_[n + 1])
  bool built_ = false;
  // Line numbers grouped by text, ascending within each group; group g is
  // [group_begin_[g], group_begin_[g + 1]) of by_group_.
  std::vector<std::size_t> by_group_;
  std::vector<std::size_t> group_begin_;
  // Open addressing: kEmpty or group + 1.
  std::vector<std::size_t> slots_;
  std::size_t position_ = 0;
};

}  // namespace lum
