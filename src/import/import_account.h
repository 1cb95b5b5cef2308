#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "datafile/record.h"
#include "import/event_record_builder.h"
#include "import/family_index.h"
#include "import/gedcom_text.h"
#include "import/hash_set64.h"
#include "import/note_records.h"
#include "import/raw_line.h"

// The import's account of what its data file does not hold: every GEDCOM
// item that no field takes, and every held value that its field cuts or
// changes. Kept by pass 3 as it reads, one record at a time; the rows go to
// whoever listens, record by record, and only the counts stay.

namespace lum {

// The kinds of an item, in the order the summary names them; kCut last.
enum class AccountKind { kEvent, kName, kNote, kCitation, kMedia, kLink, kRecord, kOther, kCut };
inline constexpr std::size_t kNotHeldKinds = 8;

// The fields whose values are cut to fit, in the summary's order.
enum class CutField { kName, kDate, kPlace, kNote };
inline constexpr std::size_t kCutFields = 4;

// "event", "name", … "cut": the report's word for a kind.
std::string_view account_kind_word(AccountKind kind);

struct AccountCounts {
  std::array<std::int64_t, kNotHeldKinds> not_held{};
  std::array<std::int64_t, kCutFields> cut{};
  bool empty() const;
};

// One item: the GEDCOM line it begins on (the file's lines counted from 1),
// the cross-reference of its level-0 record without "@" signs, its kind and
// tag, its value as the file gives it (CONC joined as it stands, CONT as a
// line feed), and for a cut the field's text without its padding.
struct AccountItem {
  std::uint64_t line = 0;
  std::string record;
  AccountKind kind = AccountKind::kOther;
  std::string tag;
  std::string text;
  std::string stored;
  CutField field = CutField::kName;  // of a cut
  bool dropped = false;              // found to belong to an item after all
};

// What the account makes of a tag.
enum class AccountTag : std::uint8_t {
  kOther,
  kEvent,
  kBookkeeping,
  kHeld,
  kName,
  kSex,
  kBirth,
  kChristening,
  kDeath,
  kBurial,
  kMarriage,
  kNote,
  kSource,
  kMedia,
  kFamc,
  kFams,
  kHusband,
  kWife,
  kChild,
  kDate,
  kPlace,
  kPedigree,
  kConc,
  kCont
};

// The rules the account's two forms share (ImportAccount, AccountTally).
// What the account makes of a whole tag ("NAME", "_GRAMPS_ID").
AccountTag account_tag(std::string_view tag);
// The held events' places in a record's list: birth, christening, death
// and burial for an individual, the marriage for a family; -1 for none.
inline int held_event(AccountTag tag, bool individual) {
  if (!individual) return tag == AccountTag::kMarriage ? 4 : -1;
  switch (tag) {
    case AccountTag::kBirth: return 0;
    case AccountTag::kChristening: return 1;
    case AccountTag::kDeath: return 2;
    case AccountTag::kBurial: return 3;
    default: return -1;
  }
}
// A field's text for `value`, and a text, without the padding.
std::string_view stored_text(std::string_view value, const Field& field);
std::string_view without_padding(std::string_view text);
// A "2 PEDI" line's value that makes a child's family its birth family.
bool says_birth(std::string_view pedigree);
namespace account_detail {
// Four bytes as one number in the order a little-endian machine loads them.
constexpr std::uint32_t word(std::string_view text) {
  std::uint32_t w = 0;
  for (std::size_t i = 0; i < text.size() && i < 4; ++i) {
    w |= static_cast<std::uint32_t>(static_cast<unsigned char>(text[i])) << (8 * i);
  }
  return w;
}
}  // namespace account_detail

// The tag of a line "1 …" of three bytes or more, and its length, for the
// tags that most records are made of (NAME, SEX, the events, FAMC, FAMS,
// HUSB, WIFE, CHIL, SOUR, NOTE, OBJE); a length of 0 for any other. By the
// tag's first letter, then its bytes as one number and the blank or end
// after it. Inline: it takes most level-1 lines.
inline std::size_t common_level_one_tag(std::string_view line, AccountTag& kind) {
  if constexpr (std::endian::native != std::endian::little) return 0;
  std::uint32_t w = 0;
  auto is = [&](std::string_view tag, AccountTag as) {
    const std::size_t n = tag.size();
    if (line.size() < 2 + n || (line.size() > 2 + n && line[2 + n] != ' ')) return false;
    if (n == 4) {
      std::memcpy(&w, line.data() + 2, 4);
    } else {
      w = 0;
      std::memcpy(&w, line.data() + 2, 3);
    }
    if (w != account_detail::word(tag)) return false;
    kind = as;
    return true;
  };
  switch (line[2]) {
    case 'N':
      if (is("NAME", AccountTag::kName) || is("NOTE", AccountTag::kNote)) return 4;
      return 0;
    case 'S':
      if (is("SEX", AccountTag::kSex)) return 3;
      if (is("SOUR", AccountTag::kSource)) return 4;
      return 0;
    case 'B': return is("BIRT", AccountTag::kBirth) || is("BURI", AccountTag::kBurial) ? 4 : 0;
    case 'D': return is("DEAT", AccountTag::kDeath) ? 4 : 0;
    case 'M': return is("MARR", AccountTag::kMarriage) ? 4 : 0;
    case 'F': return is("FAMS", AccountTag::kFams) || is("FAMC", AccountTag::kFamc) ? 4 : 0;
    case 'H': return is("HUSB", AccountTag::kHusband) ? 4 : 0;
    case 'W': return is("WIFE", AccountTag::kWife) ? 4 : 0;
    case 'C':
      if (is("CHR", AccountTag::kChristening)) return 3;
      return is("CHIL", AccountTag::kChild) ? 4 : 0;
    case 'O': return is("OBJE", AccountTag::kMedia) ? 4 : 0;
    default: return 0;
  }
}

// A GEDCOM line taken apart as the account reads it: its level (all its
// digits), for a level-0 line its cross-reference, its tag and its value.
// `gedcom` false where the line has no level followed by a blank.
struct AccountLine {
  bool gedcom = false;
  int level = 0;
  std::string_view xref, tag, value;
};
AccountLine account_line(std::string_view line);

// Of a child's FAMC lines the one whose family gives the parents: the first
// whose family has a husband or a wife and that has no PEDI line or a first
// one of "birth", else the first whose family has either; `count` when none
// does. `line(i)` gives the i-th line's {has_parents, pedi_seen, pedi_birth}.
template <typename Line>
std::size_t chosen_family(std::size_t count, Line line) {
  for (std::size_t i = 0; i < count; ++i) {
    const auto [has_parents, pedi_seen, pedi_birth] = line(i);
    if (has_parents && (!pedi_seen || pedi_birth)) return i;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (std::get<0>(line(i))) return i;
  }
  return count;
}

// The line opens an individual's or a family's record for the account: it
// ends "@ INDI" (the trailer aside) or "@ FAM", whatever its level.
inline bool opens_a_record(std::string_view line) {
  if (line.empty()) return false;
  const char last = line.back();
  if (last == 'I') return ends_with(line, "@ INDI") && !begins_with(line, "0 TRLR");
  return last == 'M' && ends_with(line, "@ FAM");
}

// Where the rows go, record by record in the file's line order.
class AccountRows {
 public:
  virtual ~AccountRows() = default;
  virtual void rows_start() = 0;
  virtual void row(const AccountItem& item) = 0;
};

// What pass 1 learns for the account's rows (a record's rows are written
// when it closes): the note records that a held line points to (the last
// NOTE or SNOTE line of an individual's or a family's record), and each
// individual's "1 FAMC" families, for the "1 CHIL" lines of pass 3. Records
// begin and end where pass 3's account has them: at a line ending "@ INDI"
// (not the trailer) or "@ FAM", whatever its level, and at a line of level 0.
class AccountPreview {
 public:
  // A line of pass 1 of level 0 or 1, or any other that ends "@ INDI" or
  // "@ FAM" or begins "0". Inline: most level-1 lines pass on a test or two.
  void scan(std::string_view line) {
    if (!line.empty() && line[0] == '1' && line.back() != 'I' && line.back() != 'M') {
      // No header: "1 NOTE", "1 SNOTE" and "1 FAMC" of a record are wanted.
      if (!(individual_ || family_) || line.size() < 6 || line[1] != ' ') return;
      const bool wanted = (line[2] == 'N' && line[3] == 'O') || (line[2] == 'S' && line[3] == 'N') ||
                          (line[2] == 'F' && line[5] == 'C');
      if (!wanted) return;
    }
    scan_line(line);
  }
  // After the last scan().
  void finish() { close_record(); }
  bool note_is_held(std::string_view cross_reference) const;
  // Whether the child's record has a "1 FAMC" line for the family, given
  // by its cross-reference's hash (HashSet64::hash_of).
  bool child_links_back(std::string_view child, std::uint64_t family_hash) const {
    return pairs_.contains(HashSet64::pair_of(HashSet64::hash_of(child), family_hash));
  }

 private:
  void scan_line(std::string_view line);
  void open_record(std::string_view line, bool individual);
  // A line beginning "0": of level 0 ("0 ", also "00 "), or 1 ("01 ").
  void scan_level_zero(std::string_view line);
  // What follows a level-1 line's level and its blank.
  void scan_level_one(std::string_view tag_and_value);
  void close_record();
  bool individual_ = false;
  bool family_ = false;
  std::uint64_t child_hash_ = 0;  // the individual's
  std::string last_note_;
  std::unordered_set<std::string> held_notes_;
  HashSet64 pairs_;  // each child's cross-reference with each family of its FAMC lines
};

// What the import is asked to keep, and what it found.
struct AccountRequest {
  bool kept = false;
  AccountRows* rows = nullptr;
  // The staged output the rows go to (the rows' writer writes it under
  // kReportFile); empty for none.
  std::string report;
  static constexpr int kReportFile = 5;
  AccountCounts counts;  // once the import has completed
};

// The account item by item, for its rows; counts alone are AccountTally's.
class ImportAccount {
 public:
  // `values`: the builder's values of the record that closes, read before
  // its records are written.
  ImportAccount(const RecordValues& values, const AccountPreview& preview, NoteRecords& notes, AccountRows& rows)
      : values_(values), preview_(preview), notes_(notes), rows_(rows) {}

  void start() { rows_.rows_start(); }

  // Every line pass 3 reads comes either through passes_over(), when the
  // pass would leave it unread, or whole through take(). True when the
  // account too can do without it: only its level is noted. Inline: it
  // follows the pass's own test of every line it would leave.
  bool passes_over(RawLine raw) {
    if (in_record_ || level_zero_item_) {
      const int level = raw.first_digit() - '0';
      if (level == children_wanted_) return false;
      if (in_record_) {
        // A line that may be an item (a tag of initial "S", "N" or "O") is wanted whole.
        const char initial = raw.word_initial();
        if (initial == 'S' || initial == 'N' || initial == 'O') return false;
      }
      if (level <= skip_level_) {
        end_item();
      } else if (level < children_wanted_ && skip_level_ != kNoLevel) {
        children_wanted_ = kNoLevel;  // an item's text lines have ended
      }
    }
    ++line_number_;
    return true;
  }
  // A line read whole, before the record assembly takes it; before it, the
  // blanks the reader trimmed from its end (GedcomLineReader::trimmed_end).
  void line_ends_in(std::string_view trimmed_end) { trimmed_end_ = trimmed_end; }
  // Inline: most lines are a record's dates and places, of level 2 and a
  // tag beginning "D" or "P". Such a line tells nothing but where a
  // program's own tag is an event, a FAMC line's PEDI lines are read, or it
  // is part of an item above it (whose text it may give); else it ends an
  // item of its level and, under a held event, may be its date or place.
  void take(std::string_view line) {
    ++line_number_;
    lookup_ = Lookup::kNone;
    if (opens_a_record(line)) {
      take_level_zero(line, true, {}, AccountTag::kOther, {}, {});
      return;
    }
    if (in_record_ && line.size() >= 3 && line[0] == '2' && line[1] == ' ' && (line[2] == 'D' || line[2] == 'P') &&
        level_one_ != LevelOne::kUnderscore && level_one_ != LevelOne::kFamc) {
      if (skip_level_ >= 2) {
        end_item();
        if (level_one_ == LevelOne::kEvent) take_event_value(line);
        return;
      }
    }
    take_line(line);
  }
  // Whether the assembly's look-up for the line just taken is wanted, and
  // what it found: whether the family has a husband or a wife, and for a
  // family's own line its parents.
  bool wants_lookup() const { return lookup_ != Lookup::kNone; }
  void looked_up(bool found, const FamilyIndex::Parents& parents);
  // After the trailer.
  void finish() { close_level_zero(); }

  const AccountCounts& counts() const { return counts_; }

 private:
  static constexpr int kNoLevel = 1 << 20;
  enum class LevelOne { kOther, kEvent, kNote, kFamc, kSpouse, kUnderscore };
  enum class Lookup { kNone, kFamily, kFamc };
  struct HeldValue {
    std::uint64_t line = 0;
    std::string text;
  };
  struct HeldEvent {
    bool seen = false;
    std::uint64_t date = 0, place = 0;  // the lines of the values taken
  };
  // A level-1 line whose holding is decided later, and the items under it.
  struct Provisional {
    std::uint64_t line = 0;
    std::string tag;
    std::string value;
    std::size_t subs_begin = 0, subs_end = 0;
    bool has_parents = false;
    bool pedi_seen = false, pedi_birth = false;
  };

  void take_line(std::string_view line);
  void take_event_value(std::string_view line);
  void take_level_zero(std::string_view line, bool header, std::string_view tag, AccountTag kind, std::string_view xref,
                       std::string_view value);
  void take_level_one(std::string_view tag, AccountTag kind, std::string_view value);
  void take_deeper(int level, std::string_view tag, AccountTag kind, std::string_view value);
  void take_under_item(int level, AccountTag kind, std::string_view value);
  AccountItem& add_item(std::uint64_t line, AccountKind kind, std::string_view tag);
  void open_item(int level, AccountKind kind, std::string_view tag, std::string_view value);
  void skip_lines_under(int level);
  void end_item() {
    skip_level_ = kNoLevel;
    children_wanted_ = level_one_ == LevelOne::kNote ? 2 : kNoLevel;
  }
  Provisional& open_provisional(std::vector<Provisional>& list, LevelOne kind, std::string_view tag,
                                std::string_view value);
  void close_provisional();
  void not_held(const Provisional& line, AccountKind kind, std::string_view text);
  void close_record();
  void close_level_zero();
  void check_cut(std::uint64_t line, CutField field, std::string_view tag, std::string_view given,
                 std::string_view stored, std::string_view shown);
  bool count(const AccountItem& item);  // false for a dropped one
  void flush();

  const RecordValues& values_;
  const AccountPreview& preview_;
  NoteRecords& notes_;
  AccountRows& rows_;
  AccountCounts counts_;
  std::uint64_t line_number_ = 0;

  // The record being read: an individual's or family's (in_record_), or
  // another level-0 record that is one item (level_zero_item_).
  bool in_record_ = false;
  bool individual_ = false;
  bool level_zero_item_ = false;
  std::string xref_;    // with its "@" signs
  std::string record_;  // without them
  std::vector<AccountItem> items_;
  std::vector<std::uint32_t> order_;  // the items' order in lines, reused
  // The item whose lines follow: deeper lines belong to it.
  int skip_level_ = kNoLevel;
  bool skip_item_ = false;       // an item, not a bookkeeping line
  bool skip_text_open_ = false;  // its text may take the first line under it
  int children_wanted_ = kNoLevel;
  LevelOne level_one_ = LevelOne::kOther;
  Provisional* provisional_ = nullptr;  // the level-1 line being read, if one
  Lookup lookup_ = Lookup::kNone;

  // What the record holds, for its cuts and links.
  bool named_ = false;
  HeldValue name_;
  std::array<HeldEvent, 5> events_{};  // birth, christening, death, burial, marriage
  HeldEvent* event_ = nullptr;
  std::vector<Provisional> notes_lines_;  // the last one gives the note
  std::string note_text_;                 // the last one's text as the report shows it
  std::string note_end_blanks_;           // what its last line ended in
  // The blanks the reader took from the end of the line taken last, and
  // from the end of an item's last line of text, for a CONC line after it.
  std::string_view trimmed_end_;
  std::string end_blanks_;
  std::vector<Provisional> famc_;
  std::vector<Provisional> husbands_;
  std::vector<Provisional> wives_;
  std::string father_xref_, mother_xref_;
  std::string date_room_;
};

}  // namespace lum
