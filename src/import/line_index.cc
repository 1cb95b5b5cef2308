#include "import/line_index.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <new>
#include <stdexcept>

#include "common/locations.h"
#include "platform/hash_mixer.h"
#include "platform/linear_probing.h"
#include "platform/memory_advice.h"

namespace lum {
namespace {

constexpr std::uint64_t kMaxOffset = std::uint64_t{1} << 40;

void check(ErrorCode code) {
  if (code != error_code::kNone) throw ProgramError{code, loc::kLongLineScratch};
}

constexpr std::size_t kFirstBlock = 64 * 1024;
// A block's size: the whole blocks are aligned to it, and thus to huge pages.
constexpr std::size_t kWholeBlock = std::size_t{1} << 21;

// Whole blocks that indexes gave up, kept while any index lives: the import
// frees its first two passes' indexes just before the third builds its own.
// Only the blocks' holders are counted, so that the list is emptied when the
// last goes.
class SpareBlocks {
 public:
  static SpareBlocks& list() {
    static SpareBlocks* spare = new SpareBlocks;  // never destroyed: holders may outlive statics
    return *spare;
  }
  void holder_made() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++holders_;
  }
  void holder_gone(const std::vector<char*>& blocks, bool first_is_whole) noexcept {
    std::lock_guard<std::mutex> lock(mutex_);
    --holders_;
    if (holders_ == 0) {
      for (char* block : spare_) release(block);
      spare_.clear();
    }
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      if (b == 0 && !first_is_whole) {
        delete[] blocks[0];
        continue;
      }
      if (holders_ == 0) {
        release(blocks[b]);
        continue;
      }
      try {
        spare_.push_back(blocks[b]);
      } catch (const std::bad_alloc&) {
        release(blocks[b]);
      }
    }
  }
  // A whole block: a spare one, else a new one asked for huge pages before
  // it is written.
  char* take() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!spare_.empty()) {
        char* block = spare_.back();
        spare_.pop_back();
        return block;
      }
    }
    char* block = static_cast<char*>(::operator new (kWholeBlock, std::align_val_t{kWholeBlock}));
    advise_random_access_table(block, kWholeBlock);
    return block;
  }

 private:
  static void release(char* block) noexcept { ::operator delete (block, std::align_val_t{kWholeBlock}); }
  std::mutex mutex_;
  std::size_t holders_ = 0;
  std::vector<char*> spare_;
};

}  // namespace

std::size_t LineIndex::hash_of(std::string_view text) { return static_cast<std::size_t>(hash_text(text)); }

void LineIndex::fetch_early(std::uint32_t hash, bool and_line) const {
  if (!built_ || slots_.empty()) return;
  const std::uint64_t* slot = &slots_[home_slot(hash, slots_.size())];
  if (!and_line) {
    __builtin_prefetch(slot);
    return;
  }
  if (*slot == 0) return;
  // The line and what look-ups read after it (a name line, a family's
  // entries): a few cache lines, none past its block.
  const std::size_t offset = offset_in(*slot);
  const std::size_t block_end = (offset / kBlock + 1) * kBlock;
  for (std::size_t at = offset; at < offset + kFetchedAfterLine && at < block_end; at += 64) {
    __builtin_prefetch(text_.at(at));
  }
}

LineIndex::Blocks::Blocks() { SpareBlocks::list().holder_made(); }

LineIndex::Blocks::Blocks(Blocks&& other) noexcept : blocks_(std::move(other.blocks_)), capacity_(other.capacity_) {
  SpareBlocks::list().holder_made();
  other.blocks_.clear();
  other.capacity_ = 0;
}

LineIndex::Blocks& LineIndex::Blocks::operator=(Blocks&& other) noexcept {
  if (this != &other) {
    give_up_blocks();
    blocks_ = std::move(other.blocks_);
    capacity_ = other.capacity_;
    other.blocks_.clear();
    other.capacity_ = 0;
  }
  return *this;
}

LineIndex::Blocks::~Blocks() { SpareBlocks::list().holder_gone(blocks_, capacity_ >= kBlock); }

// Hands the blocks to the spare list, this holder staying.
void LineIndex::Blocks::give_up_blocks() noexcept {
  SpareBlocks& spare = SpareBlocks::list();
  spare.holder_made();  // counted twice, so that holder_gone() keeps the blocks
  spare.holder_gone(blocks_, capacity_ >= kBlock);
  blocks_.clear();
  capacity_ = 0;
}

void LineIndex::Blocks::grow(std::size_t end) {
  static_assert(kBlock == kWholeBlock);
  blocks_.reserve(blocks_.size() + 1);
  if (capacity_ >= kBlock) {
    blocks_.push_back(SpareBlocks::list().take());
    capacity_ += kBlock;
    return;
  }
  std::size_t capacity = std::max(capacity_ * 2, kFirstBlock);
  while (capacity < end) capacity *= 2;
  if (capacity >= kBlock) {
    char* whole = SpareBlocks::list().take();
    if (capacity_ != 0) {
      std::memcpy(whole, blocks_[0], capacity_);
      delete[] blocks_[0];
      blocks_[0] = whole;
    } else {
      blocks_.push_back(whole);
    }
    capacity_ = kBlock;
    return;
  }
  std::unique_ptr<char[]> grown(new char[capacity]);
  if (capacity_ != 0) {
    std::memcpy(grown.get(), blocks_[0], capacity_);
    delete[] blocks_[0];
    blocks_[0] = grown.release();
  } else {
    blocks_.push_back(grown.release());
  }
  capacity_ = capacity;
}

void LineIndex::add_line(std::string_view line) {
  if (built_) throw std::logic_error("LineIndex: a line added after the first look-up");
  if (line_count() + 1 >= std::numeric_limits<std::uint32_t>::max() ||
      line.size() > std::numeric_limits<std::uint32_t>::max() || end_ + 2 * kBlock >= kMaxOffset) {
    throw std::bad_alloc();
  }
  if (is_long(line.size())) {
    add_long_line(line);
    return;
  }
  const Header header{static_cast<std::uint32_t>(line.size()), static_cast<std::uint32_t>(line_count())};
  append(header, line.data(), line.size());
}

void LineIndex::add_long_line(std::string_view line) {
  LongLine long_line{0, hash_of(line)};
  check(long_lines_.append(line, long_line.position));
  const Header header{static_cast<std::uint32_t>(line.size()), static_cast<std::uint32_t>(line_count())};
  append(header, reinterpret_cast<const char*>(&long_line), sizeof long_line);
}

// No line stands across two blocks, so that a line is read at one place.
void LineIndex::append(const Header& header, const char* bytes, std::size_t n) {
  const std::size_t rest = kBlock - end_ % kBlock;
  if (kHeader + n > rest) {
    if (rest >= kHeader) {
      text_.make_room(end_ + kHeader);
      const Header end_of_block{0, kEndOfBlock};
      std::memcpy(text_.at(end_), &end_of_block, kHeader);
    }
    end_ += rest;
  }
  text_.make_room(end_ + kHeader + n);
  char* at = text_.at(end_);
  std::memcpy(at, &header, kHeader);
  if (n != 0) std::memcpy(at + kHeader, bytes, n);
  const auto low = static_cast<std::uint32_t>(end_);
  offsets_.make_room((lines_ + 1) * sizeof low);
  while ((end_ >> 32) > high_starts_.size()) high_starts_.push_back(lines_);
  std::memcpy(offsets_.at(lines_ * sizeof low), &low, sizeof low);
  end_ += kHeader + n;
  ++lines_;
}

std::string_view LineIndex::read_back(std::size_t offset, std::string& room) {
  check(long_lines_.read(long_line_at(offset).position, header_at(offset).length, room));
  return room;
}

// A long line is compared only with a text of its length and whole hash, so
// that nearly every comparison that fails reads nothing back. It is read
// into storage of its own: the sought text may be one that text() handed
// out.
bool LineIndex::holds(std::size_t offset, const Sought& sought) {
  const std::uint32_t length = header_at(offset).length;
  if (length != sought.length) return false;
  if (!is_long(length)) return std::string_view(text_.at(offset) + kHeader, length) == sought.text;
  if (long_line_at(offset).hash != static_cast<std::uint64_t>(sought.hash)) return false;
  const std::string_view text =
      sought.long_line_offset == kNone ? sought.text : read_back(sought.long_line_offset, read_back_);
  return read_back(offset, compared_) == text;
}

std::size_t LineIndex::slot_of(const Sought& sought) {
  const std::uint64_t tag = tag_of(sought.hash);
  return probe(sought.hash, slots_.size(), [&](std::size_t s) {
    const std::uint64_t slot = slots_[s];
    return slot == 0 || ((slot & kTagMask & ~kRepeated) == tag && holds(offset_in(slot), sought));
  });
}

void LineIndex::build() {
  built_ = true;
  const std::size_t lines = line_count();
  // At most half full, so that probes stay short.
  std::size_t capacity = 2;
  while (capacity < 2 * lines) capacity *= 2;
  slots_.reserve(capacity);
  advise_random_access_table(slots_.data(), capacity * sizeof(std::uint64_t));
  slots_.assign(capacity, 0);
  // The lines' home slots lie at random in a table far larger than the
  // caches: each hash is taken some lines ahead and its slot fetched early,
  // so that the fetches overlap instead of waiting one after another.
  constexpr std::size_t kAhead = 16;
  std::size_t hashes[kAhead];
  // A long line's hash was taken as it was added: it is not read back.
  auto hash_of_line = [&](std::size_t n) {
    const std::size_t offset = offset_of(n);
    if (is_long(header_at(offset).length)) return static_cast<std::size_t>(long_line_at(offset).hash);
    return hash_of(text_at(offset));
  };
  auto fetch_ahead = [&](std::size_t n) {
    hashes[n % kAhead] = hash_of_line(n);
    __builtin_prefetch(&slots_[home_slot(hashes[n % kAhead], capacity)]);
  };
  for (std::size_t n = 0; n < std::min(kAhead, lines); ++n) fetch_ahead(n);
  for (std::size_t n = 0; n < lines; ++n) {
    const std::size_t hash = hashes[n % kAhead];
    if (n + kAhead < lines) fetch_ahead(n + kAhead);
    const std::size_t offset = offset_of(n);
    const std::uint32_t length = header_at(offset).length;
    const Sought sought =
        is_long(length) ? Sought{{}, length, hash, offset} : Sought{text_at(offset), length, hash, kNone};
    std::uint64_t& slot = slots_[slot_of(sought)];
    if (slot == 0) {
      slot = (static_cast<std::uint64_t>(offset) + 1) << kTagBits | tag_of(hash);
    } else {
      slot |= kRepeated;
      repeats_.emplace_back(header_at(offset_in(slot)).line, static_cast<std::uint32_t>(n));
    }
  }
  group_repeats_by_first_line();
}

// Grouped by first line, the later lines ascending within a group as they
// were found. A counting sort by first line keeps that order in two linear
// sweeps: a comparison sort of millions of pairs costs several times more.
void LineIndex::group_repeats_by_first_line() {
  if (repeats_.empty()) return;
  // The counts go by stretches of first lines, so that they take a little
  // memory beside the table instead of four bytes a line: a few more sweeps
  // of the pairs cost less than the peak that counts for every line would
  // add while the table is built.
  constexpr std::size_t kStretch = 1 << 18;
  std::vector<std::uint32_t> starts(std::min(line_count(), kStretch) + 1);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> grouped(repeats_.size());
  std::size_t placed = 0;
  for (std::size_t low = 0; low < line_count(); low += kStretch) {
    const std::size_t high = std::min(line_count(), low + kStretch);
    std::fill(starts.begin(), starts.end(), 0);
    for (const auto& repeat : repeats_) {
      if (repeat.first >= low && repeat.first < high) ++starts[repeat.first - low + 1];
    }
    starts[0] = static_cast<std::uint32_t>(placed);
    for (std::size_t n = 1; n < starts.size(); ++n) starts[n] += starts[n - 1];
    for (const auto& repeat : repeats_) {
      if (repeat.first >= low && repeat.first < high) grouped[starts[repeat.first - low]++] = repeat;
    }
    placed = starts[high - low - 1];
  }
  repeats_ = std::move(grouped);
}

std::size_t LineIndex::repeated_line_from(std::size_t first, std::size_t from) const {
  const std::pair<std::uint32_t, std::uint32_t> key(static_cast<std::uint32_t>(first),
                                                    static_cast<std::uint32_t>(from));
  auto at_or_after = std::lower_bound(repeats_.begin(), repeats_.end(), key);
  return at_or_after != repeats_.end() && at_or_after->first == first ? at_or_after->second : first;
}

bool LineIndex::repeated(std::size_t n) {
  if (!built_) build();
  if (repeated_lines_.empty()) {
    repeated_lines_.assign(line_count() / 64 + 1, 0);
    for (const auto& [first, later] : repeats_) {
      repeated_lines_[first / 64] |= std::uint64_t{1} << (first % 64);
      repeated_lines_[later / 64] |= std::uint64_t{1} << (later % 64);
    }
  }
  return (repeated_lines_[n / 64] >> (n % 64) & 1) != 0;
}

LineIndex::Cursor LineIndex::find(std::string_view text, std::size_t from) {
  if (!built_) build();
  if (line_count() == 0) return {kNone, 0};
  const std::uint64_t slot = slots_[slot_of(Sought{text, text.size(), hash_of(text), kNone})];
  if (slot == 0) return {kNone, 0};
  const Cursor first{header_at(offset_in(slot)).line, offset_in(slot)};
  if (first.line >= from || (slot & kRepeated) == 0) return first;
  const std::size_t later = repeated_line_from(first.line, from);
  return later == first.line ? first : cursor(later);
}

}  // namespace lum
