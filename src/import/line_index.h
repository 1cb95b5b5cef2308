#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lum {

// The slots hold 40-bit text offsets above a tag taken from the top of a
// std::size_t hash: both need a 64-bit size_t.
static_assert(sizeof(std::size_t) >= 8, "LineIndex needs a 64-bit std::size_t");

// The lines of an index file held in memory, with a hash from a line's text
// to the lines that hold it: the search that NAME.TMP's and FAM.TMP's
// look-ups share.
//
// Built for few cache misses, since a conversion makes a look-up for most
// records and the table is far larger than the caches: each line is stored
// behind a small header (its length and number), a slot of the table is 8
// bytes (where the first line of its text lies, and a part of the hash, so
// that most slots are passed over without reading any text), and reading on
// from a found line follows the headers. A look-up thus touches one slot and
// the text it finds. The later lines of a text that stands on more than one
// line wait in a sorted side table. A file of 2^32 - 1 lines or more, a line
// of 4 GiB or lines of 1 TiB together (far beyond what memory holds) throw
// std::bad_alloc.
class LineIndex {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // A line and where it is stored.
  struct Cursor {
    std::size_t line;
    std::size_t offset;
  };

  // The lines in file order. The table is built at the first find(), so no
  // line may be added after it: that throws std::logic_error.
  void add_line(std::string_view line);

  std::size_t line_count() const { return offsets_.size() - 1; }
  Cursor cursor(std::size_t n) const { return {n, offsets_[n]}; }
  std::string_view text(Cursor at) const { return text_at(at.offset); }
  std::string_view line(std::size_t n) const { return text_at(offsets_[n]); }
  // The line after `at`; read it only where at.line + 1 < line_count().
  Cursor next(Cursor at) const { return {at.line + 1, at.offset + kHeader + header_at(at.offset).length}; }

  // The first line equal to `text` at or after line `from`, else the first
  // equal line of all; its line is kNone when no line equals it.
  Cursor find(std::string_view text, std::size_t from);

 private:
  struct Header {
    std::uint32_t length;
    std::uint32_t line;
  };
  static constexpr std::size_t kHeader = sizeof(Header);

  // A slot: 0 when free, else (offset of the first line + 1) above a tag of
  // kTagBits bits, whose lowest bit kRepeated tells that the text stands on
  // more lines.
  static constexpr int kTagBits = 24;
  static constexpr std::uint64_t kTagMask = (std::uint64_t{1} << kTagBits) - 1;
  static constexpr std::uint64_t kRepeated = 1;

  static std::uint64_t tag_of(std::size_t hash) { return (hash >> 40) & kTagMask & ~kRepeated; }
  static std::size_t offset_in(std::uint64_t slot) { return static_cast<std::size_t>((slot >> kTagBits) - 1); }

  Header header_at(std::size_t offset) const {
    Header header;
    std::memcpy(&header, text_.data() + offset, kHeader);
    return header;
  }
  std::string_view text_at(std::size_t offset) const {
    return std::string_view(text_.data() + offset + kHeader, header_at(offset).length);
  }
  void build();
  void group_repeats_by_first_line();
  // The slot where `text` lies or would go.
  std::size_t slot_of(std::string_view text, std::size_t hash) const;
  // The first line at or after `from` among the later lines of the text
  // whose first line is `first`, else `first`.
  std::size_t repeated_line_from(std::size_t first, std::size_t from) const;

  // Storage that grows by doubling, each new block asked for huge pages
  // before it is written: the look-ups read it at random too, and its growth
  // then faults in 2 MiB at a time instead of 4 KiB.
  class Text {
   public:
    const char* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    void append(const char* bytes, std::size_t n);

   private:
    void grow(std::size_t needed);
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
  };

  Text text_;                            // every line behind its header, end to end
  std::vector<std::size_t> offsets_{0};  // where line n is stored; then the end
  bool built_ = false;
  std::vector<std::uint64_t> slots_;
  // For texts on more than one line: (first line, later line), ascending.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> repeats_;
};

}  // namespace lum
