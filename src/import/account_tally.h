#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "import/event_record_builder.h"
#include "import/family_index.h"
#include "import/gedcom_text.h"
#include "import/hash_set64.h"
#include "import/import_account.h"
#include "import/raw_line.h"

// The import's account when only its counts are wanted (the summary line of
// every import on the command line): the items ImportAccount hands over as
// rows, counted as pass 3 reads, without their texts or their order. It
// follows ImportAccount's rules line for line, in the form that costs the
// least on the lines most files are made of: each line is taken apart only
// as far as its counting needs, and an item is a number added (and taken
// away again where it turns out to belong to a line not held). What
// ImportAccount learns from pass 1 (AccountPreview) it settles at the end
// instead, the order of counts being of no matter: a CHIL line is lost when
// no individual's record has a FAMC line for the family, a note record is
// held when the last note of a record points to it.

namespace lum {

class AccountTally {
 public:
  // `values`: the builder's values of the record that closes, read before
  // its records are written.
  explicit AccountTally(const RecordValues& values) : values_(values) {}

  // As ImportAccount's: a line that the pass leaves unread; true when the
  // tally too can do without it. Inline: it follows the pass's own test.
  bool passes_over(RawLine raw) {
    if (!in_record_ && !level_zero_item_) return true;
    const int level = raw.first_digit() - '0';
    if (in_record_) {
      const char initial = raw.word_initial();
      if (initial == 'S' || initial == 'N' || initial == 'O') return passes_over_by_tag(level, raw);
    }
    if (level <= skip_level_) skip_level_ = kNoLevel;
    return true;
  }
  void line_ends_in(std::string_view) {}
  // A line read whole, before the record assembly takes it. Inline: most
  // lines are a record's lines of level 1 or 2, not headers.
  void take(std::string_view line) {
    if (opens_a_record(line)) {
      level_zero(line, true, AccountTag::kOther, {});
      return;
    }
    if (in_record_ && line.size() >= 3 && line[1] == ' ') {
      if (line[0] == '2') {
        // Most of them: a date or a place, under no item, no FAMC line.
        if (skip_level_ == kNoLevel && (line[2] == 'D' || (line[2] == 'P' && level_one_ != LevelOne::kFamc))) return;
        take_level_two(line);
        return;
      }
      if (line[0] == '1') {
        take_level_one(line);
        return;
      }
    }
    take_other(line);
  }
  // Whether the assembly's look-up for the line just taken is wanted (the
  // pass then hands over what it found, which makes it unwanted again).
  bool wants_lookup() const { return lookup_ != Lookup::kNone; }
  void looked_up(bool found, const FamilyIndex::Parents& parents);
  // After the trailer.
  void finish();

  const AccountCounts& counts() const { return counts_; }

 private:
  static constexpr int kNoLevel = 1 << 20;
  enum class LevelOne { kOther, kFamc, kUnderscore };
  enum class Lookup { kNone, kFamily, kFamc };
  // The items counted under a level-1 line whose holding is decided later:
  // they belong to it when it is not held.
  struct Under {
    std::int64_t citations = 0, media = 0, notes = 0;
  };
  struct Famc {
    bool has_parents = false;
    bool pedi_seen = false, pedi_birth = false;
    Under under;
  };
  // A HUSB or WIFE line, its pointer by its hash (AccountPreview's: two
  // pointers alike by chance are not to be expected).
  struct Spouse {
    std::uint64_t xref_hash = 0;
    Under under;
  };

  bool passes_over_by_tag(int level, RawLine raw);
  void take_level_one(std::string_view line);
  [[gnu::noinline]] void take_level_one_rest(std::string_view line, std::size_t length, AccountTag kind);
  void take_level_two(std::string_view line);
  void take_other(std::string_view line);
  void level_zero(std::string_view line, bool header, AccountTag kind, std::string_view xref);
  // Inlined where it is called: once for most lines of most files.
  [[gnu::always_inline]] inline void level_one(AccountTag kind, std::string_view tag, std::string_view value);
  void deeper(int level, AccountTag kind, std::string_view value);
  [[gnu::noinline]] void add_spouse(bool husband, std::string_view xref);
  [[gnu::noinline]] void take_child(std::string_view xref);
  // An item of a kind that is not held, whose lines deeper than `level` belong to it.
  void item(int level, AccountKind kind) {
    add(kind);
    skip_level_ = level;
  }
  void add(AccountKind kind) {
    ++counts_.not_held[static_cast<std::size_t>(kind)];
    if (under_ == nullptr) return;
    if (kind == AccountKind::kCitation) ++under_->citations;
    if (kind == AccountKind::kMedia) ++under_->media;
    if (kind == AccountKind::kNote) ++under_->notes;
  }
  // The first NAME line is held, the others are items.
  void name_line() {
    if (named_) {
      item(1, AccountKind::kName);
    } else {
      named_ = true;
    }
  }
  // The first event of each kind the record holds is held, the others are items.
  void event_line(AccountTag kind) {
    if (const int held = held_event(kind, individual_); held >= 0 && (seen_ & 1u << held) == 0) {
      seen_ |= static_cast<std::uint8_t>(1u << held);
    } else {
      item(1, AccountKind::kEvent);
    }
  }
  // An individual's FAMC line: held or not once its family is looked up.
  void famc_line(std::string_view family) {
    under_ = &famc_.emplace_back().under;
    level_one_ = LevelOne::kFamc;
    lookup_ = Lookup::kFamc;
    child_families_.insert(HashSet64::pair_of(individual_hash_, HashSet64::hash_of(family)));
  }
  // A level-1 line ends the line before it, and the item above it.
  void leave_level_one() {
    skip_level_ = kNoLevel;
    if (child_open_) end_child();
    under_ = nullptr;
    level_one_ = LevelOne::kOther;
  }
  void end_child();
  void not_held(const Under& under, AccountKind kind);
  void underscore_is_event();
  void close_record();
  void close_level_zero();

  const RecordValues& values_;
  AccountCounts counts_;

  bool in_record_ = false;
  bool individual_ = false;
  bool level_zero_item_ = false;
  // The record's cross-reference's hash: an individual's for its FAMC lines,
  // a family's for its CHIL lines.
  std::uint64_t individual_hash_ = 0;
  std::uint64_t family_hash_ = 0;
  int skip_level_ = kNoLevel;
  LevelOne level_one_ = LevelOne::kOther;
  bool underscore_event_ = false;  // the program's own tag turned out an event
  Under* under_ = nullptr;         // the level-1 line being read, if undecided
  Lookup lookup_ = Lookup::kNone;

  bool named_ = false;
  std::uint8_t seen_ = 0;  // bits 0 to 4: birth, christening, death, burial, marriage
  bool has_note_ = false;  // the last NOTE line gives the note
  Under note_under_;
  bool note_points_ = false;  // the last NOTE line's value is a pointer, of this hash
  std::uint64_t note_hash_ = 0;
  std::vector<Famc> famc_;
  std::vector<Spouse> husbands_, wives_;
  // The hashes of the family's husband's and wife's pointers that FAM.TMP
  // gives, where it gives one.
  bool has_father_ = false, has_mother_ = false;
  std::uint64_t father_hash_ = 0, mother_hash_ = 0;

  // Settled at the end. Each child's cross-reference with each family of
  // its FAMC lines; each CHIL line's child with its family, and what was
  // counted under the lines that had something, by their place.
  HashSet64 child_families_;
  std::vector<std::uint64_t> children_;
  std::vector<std::pair<std::size_t, Under>> under_children_;
  bool child_open_ = false;
  Under child_under_;
  // The pointers of the notes that give a record's Note, and the note
  // records counted as not held.
  HashSet64 held_notes_;
  std::vector<std::uint64_t> note_records_;
};

}  // namespace lum
