#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/scratch_file.h"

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
//
// A line longer than kLongLine is kept in a scratch file instead, its entry
// holding where it lies there and its whole hash: memory then grows with the
// number of lines, not with their length. Such a line is read back only to
// be compared with a text of its length and hash, or to be handed out. A
// failure of the scratch file is a ProgramError at loc::kLongLineScratch.
class LineIndex {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // Far above the lines real files hold (GEDCOM's limit is 255 characters).
  static constexpr std::size_t kLongLine = 1024;

  // The lines are stored in blocks of kBlock bytes, none across two; a line
  // of `length` bytes takes stored_bytes(length) of them.
  static constexpr std::size_t kBlock = std::size_t{1} << 21;
  static std::size_t stored_bytes(std::size_t length) { return kHeader + stored_size(length); }

  // A line and where it is stored.
  struct Cursor {
    std::size_t line;
    std::size_t offset;
  };

  // The lines in file order. The table is built at the first find(), so no
  // line may be added after it: that throws std::logic_error.
  void add_line(std::string_view line);

  std::size_t line_count() const { return lines_; }
  Cursor cursor(std::size_t n) const { return {n, offset_of(n)}; }
  // A long line's text is read back into storage of the index: valid until
  // the next text() or line() of a long line.
  std::string_view text(Cursor at) { return text_at(at.offset); }
  std::string_view line(std::size_t n) { return text_at(offset_of(n)); }
  // The line after `at`; read it only where at.line + 1 < line_count().
  // After the last line nothing is read: its end may be the end of the
  // storage (a first block that ends there) or bytes never written.
  Cursor next(Cursor at) const {
    std::size_t offset = at.offset + kHeader + stored_size(header_at(at.offset).length);
    if (offset >= end_) return {at.line + 1, offset};
    const std::size_t rest = kBlock - offset % kBlock;
    if (rest < kHeader || (rest != kBlock && header_at(offset).line == kEndOfBlock)) offset += rest;
    return {at.line + 1, offset};
  }

  // The first line equal to `text` at or after line `from`, else the first
  // equal line of all; its line is kNone when no line equals it.
  Cursor find(std::string_view text, std::size_t from);

  // The hash find() takes of a text.
  static std::size_t hash_of(std::string_view text);
  // For a find() soon after: the slot where a text of that hash (its low 32
  // bits) would be found is fetched into the caches, and with `and_line` the
  // line that slot names (the slot itself read, which should be there by
  // now). Nothing before the first find().
  void fetch_early(std::uint32_t hash, bool and_line) const;
  static constexpr std::size_t kFetchedAfterLine = 192;

  // Whether another line holds line n's text: where not, a line known to
  // hold a text is what find() gives for it, wherever it starts.
  bool repeated(std::size_t n);

 private:
  struct Header {
    std::uint32_t length;
    std::uint32_t line;
  };
  static constexpr std::size_t kHeader = sizeof(Header);
  // What stands after the header of a long line in place of its text.
  struct LongLine {
    std::uint64_t position;  // in the scratch file
    std::uint64_t hash;
  };
  static bool is_long(std::size_t length) { return length > kLongLine; }
  static std::size_t stored_size(std::size_t length) { return is_long(length) ? sizeof(LongLine) : length; }
  // The text sought in the table: in memory, or (while the table is built)
  // a long line of the index itself, read back only where its length and
  // hash match.
  struct Sought {
    std::string_view text;
    std::size_t length;
    std::size_t hash;
    std::size_t long_line_offset;  // kNone when `text` is the text
  };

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
    std::memcpy(&header, text_.at(offset), kHeader);
    return header;
  }
  LongLine long_line_at(std::size_t offset) const {
    LongLine long_line;
    std::memcpy(&long_line, text_.at(offset) + kHeader, sizeof long_line);
    return long_line;
  }
  std::string_view text_at(std::size_t offset) {
    const std::uint32_t length = header_at(offset).length;
    if (is_long(length)) return read_back(offset, read_back_);
    return std::string_view(text_.at(offset) + kHeader, length);
  }
  // Apart from add_line, which every line of the file passes through.
  void add_long_line(std::string_view line);
  // The long line stored at `offset`, read into `room`.
  std::string_view read_back(std::size_t offset, std::string& room);
  // Whether the line stored at `offset` is the sought text.
  bool holds(std::size_t offset, const Sought& sought);
  void build();
  void group_repeats_by_first_line();
  // The slot where the sought text lies or would go.
  std::size_t slot_of(const Sought& sought);
  // The first line at or after `from` among the later lines of the text
  // whose first line is `first`, else `first`.
  std::size_t repeated_line_from(std::size_t first, std::size_t from) const;

  // Storage in blocks of kBlock bytes that never move once written, so that
  // growing copies nothing and touches no page twice; an offset names a block
  // (offset / kBlock) and a byte in it. The first block grows by
  // doubling up to kBlock, so that a small index takes little memory. Whole
  // blocks are asked for huge pages before they are written (the look-ups
  // read them at random), and a block an index gives up goes to a spare list
  // that a later index takes from while any index lives, so that the import's
  // third pass reuses the memory of the first two instead of faulting in
  // fresh pages.
  class Blocks {
   public:
    Blocks();
    Blocks(Blocks&& other) noexcept;
    Blocks& operator=(Blocks&& other) noexcept;
    Blocks(const Blocks&) = delete;
    Blocks& operator=(const Blocks&) = delete;
    ~Blocks();

    char* at(std::size_t offset) const { return blocks_[offset / kBlock] + offset % kBlock; }
    // Room up to `end`, which lies in the last block or the one after it.
    void make_room(std::size_t end) {
      if (end > capacity_) grow(end);
    }

   private:
    void grow(std::size_t end);
    void give_up_blocks() noexcept;
    std::vector<char*> blocks_;
    std::size_t capacity_ = 0;  // the end of the room
  };
  // Stands in the rest of a block that the next line did not fit in.
  static constexpr std::uint32_t kEndOfBlock = std::numeric_limits<std::uint32_t>::max();

  // The offset where line `n` is stored: its low 32 bits are kept per line,
  // the rest counted by the lines where it grows (none below 4 GiB of lines).
  std::size_t offset_of(std::size_t n) const {
    std::uint32_t low;
    std::memcpy(&low, offsets_.at(n * sizeof low), sizeof low);
    if (high_starts_.empty()) return low;
    const auto high = std::upper_bound(high_starts_.begin(), high_starts_.end(), n) - high_starts_.begin();
    return static_cast<std::size_t>(high) << 32 | low;
  }
  // Stores a line's header and `n` bytes after it (its text, or its LongLine).
  void append(const Header& header, const char* bytes, std::size_t n);

  // Every line behind its header, end to end within a block (a long one:
  // its LongLine); a line that does not fit in the rest of a block begins
  // the next one, a header of kEndOfBlock lines left where that rest holds one.
  Blocks text_;
  std::size_t end_ = 0;                   // of the lines stored
  Blocks offsets_;                        // where line n is stored: the low 32 bits, 4 bytes a line
  std::vector<std::size_t> high_starts_;  // [k]: the first line stored at (k + 1) << 32 or beyond
  std::size_t lines_ = 0;
  bool built_ = false;
  std::vector<std::uint64_t> slots_;
  // For texts on more than one line: (first line, later line), ascending.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> repeats_;
  // A bit per line: its text stands on more lines (made at the first repeated()).
  std::vector<std::uint64_t> repeated_lines_;
  ScratchFile long_lines_;
  // Long lines read back: the one handed out, and the one compared with a
  // sought text (which may be the one handed out).
  std::string read_back_;
  std::string compared_;
};

}  // namespace lum
