#include "import/import_account.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "datafile/record.h"
#include "import/date_fitting.h"
#include "import/gedcom_text.h"

namespace lum {
namespace {

// A tag of up to 7 bytes and its length as one number, so that a tag is
// classified by one search among numbers (every level-1 line is).
constexpr std::uint64_t tag_key(std::string_view tag) {
  std::uint64_t key = static_cast<std::uint64_t>(tag.size()) << 56;
  for (std::size_t i = 0; i < tag.size() && i < 7; ++i) {
    key |= static_cast<std::uint64_t>(static_cast<unsigned char>(tag[i])) << (8 * i);
  }
  return key;
}

struct TagEntry {
  std::uint64_t key;
  AccountTag tag;
};

using T = AccountTag;
#define LUM_TAG(text, kind) \
  TagEntry { tag_key(text), T::kind }
constexpr auto kTags =
    std::array{// The event and attribute tags of individuals and families.
               LUM_TAG("ADOP", kEvent), LUM_TAG("ANUL", kEvent), LUM_TAG("BAPL", kEvent), LUM_TAG("BAPM", kEvent),
               LUM_TAG("BARM", kEvent), LUM_TAG("BASM", kEvent), LUM_TAG("BIRT", kBirth), LUM_TAG("BLES", kEvent),
               LUM_TAG("BURI", kBurial), LUM_TAG("CAST", kEvent), LUM_TAG("CENS", kEvent), LUM_TAG("CHR", kChristening),
               LUM_TAG("CHRA", kEvent), LUM_TAG("CONF", kEvent), LUM_TAG("CONL", kEvent), LUM_TAG("CREM", kEvent),
               LUM_TAG("DEAT", kDeath), LUM_TAG("DIV", kEvent), LUM_TAG("DIVF", kEvent), LUM_TAG("DSCR", kEvent),
               LUM_TAG("EDUC", kEvent), LUM_TAG("EMIG", kEvent), LUM_TAG("ENDL", kEvent), LUM_TAG("ENGA", kEvent),
               LUM_TAG("EVEN", kEvent), LUM_TAG("FACT", kEvent), LUM_TAG("FCOM", kEvent), LUM_TAG("GRAD", kEvent),
               LUM_TAG("IDNO", kEvent), LUM_TAG("IMMI", kEvent), LUM_TAG("INIL", kEvent), LUM_TAG("MARB", kEvent),
               LUM_TAG("MARC", kEvent), LUM_TAG("MARL", kEvent), LUM_TAG("MARR", kMarriage), LUM_TAG("MARS", kEvent),
               LUM_TAG("NATI", kEvent), LUM_TAG("NATU", kEvent), LUM_TAG("NCHI", kEvent), LUM_TAG("NMR", kEvent),
               LUM_TAG("NO", kEvent), LUM_TAG("OCCU", kEvent), LUM_TAG("ORDN", kEvent), LUM_TAG("PROB", kEvent),
               LUM_TAG("PROP", kEvent), LUM_TAG("RELI", kEvent), LUM_TAG("RESI", kEvent), LUM_TAG("RETI", kEvent),
               LUM_TAG("SLGC", kEvent), LUM_TAG("SLGS", kEvent), LUM_TAG("SSN", kEvent), LUM_TAG("TITL", kEvent),
               LUM_TAG("WILL", kEvent),
               // Lines that only keep a program's books, with everything under them
               // (and "_GRAMPS_ID", longer than a key).
               LUM_TAG("AFN", kBookkeeping), LUM_TAG("CHAN", kBookkeeping), LUM_TAG("CREA", kBookkeeping),
               LUM_TAG("EXID", kBookkeeping), LUM_TAG("FSID", kBookkeeping), LUM_TAG("REFN", kBookkeeping),
               LUM_TAG("RESN", kBookkeeping), LUM_TAG("RFN", kBookkeeping), LUM_TAG("RIN", kBookkeeping),
               LUM_TAG("UID", kBookkeeping), LUM_TAG("_FSFTID", kBookkeeping), LUM_TAG("_HASH", kBookkeeping),
               LUM_TAG("_LHASH", kBookkeeping), LUM_TAG("_MHID", kBookkeeping), LUM_TAG("_UID", kBookkeeping),
               LUM_TAG("_UPD", kBookkeeping),
               // The tags the account looks at otherwise.
               LUM_TAG("NAME", kName), LUM_TAG("SEX", kSex), LUM_TAG("NOTE", kNote), LUM_TAG("SNOTE", kNote),
               LUM_TAG("SOUR", kSource), LUM_TAG("OBJE", kMedia), LUM_TAG("FAMC", kFamc), LUM_TAG("FAMS", kFams),
               LUM_TAG("HUSB", kHusband), LUM_TAG("WIFE", kWife), LUM_TAG("CHIL", kChild), LUM_TAG("DATE", kDate),
               LUM_TAG("PLAC", kPlace), LUM_TAG("PEDI", kPedigree), LUM_TAG("CONC", kConc), LUM_TAG("CONT", kCont),
               LUM_TAG("HEAD", kHeld), LUM_TAG("TRLR", kHeld), LUM_TAG("SUBM", kHeld), LUM_TAG("SUBN", kHeld)};
#undef LUM_TAG

// The tags by their keys in an open-addressing table of 256 slots, built
// when the program is: a look-up is a multiplication and a probe or two.
constexpr std::size_t kTagSlots = 256;
constexpr std::size_t tag_slot(std::uint64_t key) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 56);
}
constexpr std::array<TagEntry, kTagSlots> kTagTable = [] {
  std::array<TagEntry, kTagSlots> table{};
  for (const TagEntry& entry : kTags) {
    std::size_t slot = tag_slot(entry.key);
    while (table[slot].key != 0) slot = (slot + 1) % kTagSlots;
    table[slot] = entry;
  }
  return table;
}();

AccountTag tag_of_key(std::uint64_t key) {
  for (std::size_t slot = tag_slot(key);; slot = (slot + 1) % kTagSlots) {
    if (kTagTable[slot].key == key) return kTagTable[slot].tag;
    if (kTagTable[slot].key == 0) return T::kOther;
  }
}

}  // namespace

AccountTag account_tag(std::string_view tag) {
  // The key as tag_key() makes it, its bytes copied at once (a little-endian
  // machine's order, as the table's keys are made).
  std::uint64_t key = 0;
  switch (tag.size()) {
    case 1: std::memcpy(&key, tag.data(), 1); break;
    case 2: std::memcpy(&key, tag.data(), 2); break;
    case 3: std::memcpy(&key, tag.data(), 3); break;
    case 4: std::memcpy(&key, tag.data(), 4); break;
    case 5: std::memcpy(&key, tag.data(), 5); break;
    case 6: std::memcpy(&key, tag.data(), 6); break;
    case 7: std::memcpy(&key, tag.data(), 7); break;
    default: return tag == "_GRAMPS_ID" ? T::kBookkeeping : T::kOther;
  }
  if constexpr (std::endian::native != std::endian::little) key = tag_key(tag) & ((1ull << 56) - 1);
  return tag_of_key(key | static_cast<std::uint64_t>(tag.size()) << 56);
}

namespace {

AccountTag tag_of(std::string_view tag) { return account_tag(tag); }

// The tag from the line's third byte to its first blank or its end, its
// bytes read as one word on a little-endian machine: the tag's length, and
// its kind in `kind`. 8 where the tag is longer than a key, or the machine
// reads words otherwise: tag_of() then.
std::size_t tag_at_two(std::string_view line, AccountTag& kind) {
  if constexpr (std::endian::native != std::endian::little) return 8;
  const std::size_t rest = line.size() - 2;
  std::uint64_t word = 0;
  if (rest >= 8) {
    std::memcpy(&word, line.data() + 2, 8);
  } else {
    for (std::size_t i = 0; i < rest; ++i)
      word |= static_cast<std::uint64_t>(static_cast<unsigned char>(line[2 + i])) << (8 * i);
  }
  // The blanks' bytes made 0 and found at once; the lowest one found is exact.
  const std::uint64_t x = word ^ 0x2020202020202020ull;
  const std::uint64_t blanks = (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
  std::size_t length = blanks != 0 ? static_cast<std::size_t>(std::countr_zero(blanks)) / 8 : 8;
  if (length > rest) length = rest;
  if (length > 7) return 8;
  kind = tag_of_key((word & ((1ull << (8 * length)) - 1)) | static_cast<std::uint64_t>(length) << 56);
  return length;
}

}  // namespace

namespace {

std::string_view without_at_signs(std::string_view xref) {
  if (xref.size() >= 2 && xref.front() == '@' && xref.back() == '@') return xref.substr(1, xref.size() - 2);
  return xref;
}

}  // namespace

std::string_view without_padding(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

std::string_view stored_text(std::string_view value, const Field& field) {
  return without_padding(value.substr(0, kept_length(value, field.width)));
}

namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

}  // namespace

bool says_birth(std::string_view pedigree) { return equals_ignoring_case(pedigree, "birth"); }

AccountLine account_line(std::string_view line) {
  AccountLine parts;
  std::size_t at = 0;
  constexpr int kDeepest = 1 << 20;  // more digits than any level has: no overflow
  while (at < line.size() && line[at] >= '0' && line[at] <= '9' && parts.level < kDeepest) {
    parts.level = parts.level * 10 + (line[at++] - '0');
  }
  if (at == 0 || at >= line.size() || line[at] != ' ') return parts;
  parts.gedcom = true;
  std::string_view rest = line.substr(at + 1);
  if (parts.level == 0 && !rest.empty() && rest.front() == '@') {
    const std::size_t blank = rest.find(' ');
    parts.xref = rest.substr(0, blank);
    rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
  }
  const std::size_t blank = rest.find(' ');
  parts.tag = rest.substr(0, blank);
  parts.value = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
  return parts;
}

std::string_view account_kind_word(AccountKind kind) {
  switch (kind) {
    case AccountKind::kEvent: return "event";
    case AccountKind::kName: return "name";
    case AccountKind::kNote: return "note";
    case AccountKind::kCitation: return "citation";
    case AccountKind::kMedia: return "media";
    case AccountKind::kLink: return "link";
    case AccountKind::kRecord: return "record";
    case AccountKind::kOther: return "other";
    case AccountKind::kCut: break;
  }
  return "cut";
}

bool AccountCounts::empty() const {
  return std::all_of(not_held.begin(), not_held.end(), [](std::int64_t n) { return n == 0; }) &&
         std::all_of(cut.begin(), cut.end(), [](std::int64_t n) { return n == 0; });
}

// --- pass 1 ---

void AccountPreview::scan_line(std::string_view line) {
  if (line.empty()) return;
  const bool individual = line.back() == 'I' && ends_with(line, "@ INDI") && !begins_with(line, "0 TRLR");
  if (individual || (line.back() == 'M' && ends_with(line, "@ FAM"))) {
    open_record(line, individual);
    return;
  }
  if (line[0] == '0') {
    scan_level_zero(line);
    return;
  }
  if (line[0] != '1' || line.size() < 3 || line[1] != ' ' || !(individual_ || family_)) return;
  // "1 NOTE", "1 SNOTE" or "1 FAMC".
  if (line[2] == 'N' || line[2] == 'S' || line[2] == 'F') scan_level_one(line.substr(2));
}

void AccountPreview::open_record(std::string_view line, bool individual) {
  close_record();
  individual_ = individual;
  family_ = !individual;
  if (individual) child_hash_ = HashSet64::hash_of(cut_between(line, 2, 5));
}

void AccountPreview::scan_level_zero(std::string_view line) {
  // The level as the account reads it: every digit before the blank.
  std::size_t at = 0;
  bool one = false;
  while (at < line.size() && line[at] >= '0' && line[at] <= '9') {
    if (line[at] != '0') {
      if (one || line[at] != '1') return;  // of level 2 or more
      one = true;
    }
    ++at;
  }
  if (at >= line.size() || line[at] != ' ') return;  // no GEDCOM line
  if (!one) {
    close_record();
  } else if (individual_ || family_) {
    scan_level_one(line.substr(at + 1));
  }
}

void AccountPreview::scan_level_one(std::string_view tag_and_value) {
  auto tagged = [&](std::string_view tag) {
    return begins_with(tag_and_value, tag) && (tag_and_value.size() == tag.size() || tag_and_value[tag.size()] == ' ');
  };
  std::string_view tag;
  for (std::string_view known : {"NOTE", "SNOTE", "FAMC"}) {
    if (tagged(known)) tag = known;
  }
  if (tag.empty()) return;
  const std::string_view value = cut_after(tag_and_value, tag.size() + 1);
  if (tag != "FAMC") {
    // Only a pointer is kept: a note's own text can be long, and points to no record.
    if (value.empty() || value.front() != '@') {
      last_note_.clear();
    } else {
      last_note_.assign(value);
    }
  } else if (individual_) {
    pairs_.insert(HashSet64::pair_of(child_hash_, HashSet64::hash_of(value)));
  }
}

void AccountPreview::close_record() {
  if (is_cross_reference(last_note_)) held_notes_.insert(last_note_);
  last_note_.clear();
  individual_ = family_ = false;
}

bool AccountPreview::note_is_held(std::string_view cross_reference) const {
  return held_notes_.count(std::string(cross_reference)) != 0;
}

// --- pass 3 ---

void ImportAccount::take_line(std::string_view line) {
  // Most lines: of level 1 or 2 in a record (take() took the headers).
  if (in_record_ && line.size() >= 3 && (line[0] == '1' || line[0] == '2') && line[1] == ' ') {
    const int level = line[0] - '0';
    AccountTag kind = T::kOther;
    std::size_t length = level == 1 ? common_level_one_tag(line, kind) : 0;
    std::size_t end = 2 + (length != 0 ? length : tag_at_two(line, kind));
    if (end == 10) {
      while (end < line.size() && line[end] != ' ') ++end;
      kind = tag_of(line.substr(2, end - 2));
    }
    const std::string_view tag = line.substr(2, end - 2);
    const std::string_view value = end < line.size() ? line.substr(end + 1) : std::string_view{};
    if (level > skip_level_) {
      take_under_item(level, kind, value);
    } else {
      end_item();
      if (level == 1) {
        take_level_one(tag, kind, value);
      } else {
        take_deeper(level, tag, kind, value);
      }
    }
    return;
  }
  // The level, the tag and the value, the reader having left single blanks;
  // take() took the records' headers.
  const AccountLine parts = account_line(line);
  if (!parts.gedcom) return;  // no GEDCOM line: nothing of it is told
  const int level = parts.level;
  if (level != 0 && !in_record_ && !level_zero_item_) return;  // a header's lines
  const std::string_view xref = parts.xref, tag = parts.tag, value = parts.value;
  const AccountTag kind = tag_of(tag);
  if (level == 0) {
    take_level_zero(line, false, tag, kind, xref, value);
  } else if (level_zero_item_ || level > skip_level_) {
    take_under_item(level, kind, value);
  } else {
    end_item();
    if (level == 1) {
      take_level_one(tag, kind, value);
    } else {
      take_deeper(level, tag, kind, value);
    }
  }
}

// A held event's "2 DATE" or "2 PLAC" line: the first of each that is not
// empty gives the builder's value, whose cut is told on its line.
void ImportAccount::take_event_value(std::string_view line) {
  if (line.size() <= 7 || line[6] != ' ') return;
  if (begins_with(line, "2 DATE")) {
    if (event_->date == 0) event_->date = line_number_;
  } else if (begins_with(line, "2 PLAC")) {
    if (event_->place == 0) event_->place = line_number_;
  }
}

void ImportAccount::take_level_zero(std::string_view line, bool header, std::string_view tag, AccountTag kind,
                                    std::string_view xref, std::string_view value) {
  close_level_zero();
  if (header) {
    // As the builder cuts it: "0 @I12@ INDI" gives "@I12@".
    individual_ = ends_with(line, "@ INDI");
    xref_.assign(individual_ ? cut_between(line, 2, 5) : cut_between(line, 2, 4));
    record_.assign(without_at_signs(xref_));
    in_record_ = true;
    if (!individual_) lookup_ = Lookup::kFamily;
    return;
  }
  if (kind == T::kHeld) return;
  if (kind == T::kNote && !xref.empty() && preview_.note_is_held(xref)) return;
  record_.assign(without_at_signs(xref));
  level_zero_item_ = true;
  open_item(0, AccountKind::kRecord, tag, value);
}

// A line under an item that is not held: part of it, its text where it
// continues it.
void ImportAccount::take_under_item(int level, AccountTag kind, std::string_view value) {
  if (level_one_ == LevelOne::kUnderscore && level == 2 && (kind == T::kDate || kind == T::kPlace)) {
    items_.back().kind = AccountKind::kEvent;
  }
  if (!skip_item_) return;
  std::string& text = items_.back().text;
  // The CONC and CONT lines of the item's line, or of the first line under
  // it where that gave the text.
  if (level == children_wanted_ && (kind == T::kConc || kind == T::kCont)) {
    if (kind == T::kConc) {
      text += end_blanks_;  // a CONC line continues the line before as it stood
    } else {
      text += '\n';
    }
    text += value;
  } else if (skip_text_open_ && level == skip_level_ + 1) {
    text.assign(value);
    children_wanted_ = level + 1;
  } else {
    if (level < children_wanted_) children_wanted_ = kNoLevel;  // the text's lines have ended
    return;
  }
  keep_note_end_blanks(end_blanks_, value, trimmed_end_);
  skip_text_open_ = false;
}

AccountItem& ImportAccount::add_item(std::uint64_t line, AccountKind kind, std::string_view tag) {
  AccountItem& item = items_.emplace_back();
  item.line = line;
  item.kind = kind;
  item.record = record_;
  item.tag = tag;
  return item;
}

void ImportAccount::open_item(int level, AccountKind kind, std::string_view tag, std::string_view value) {
  AccountItem& item = add_item(line_number_, kind, tag);
  // A note reached by a pointer shows the note record's text.
  if (kind == AccountKind::kNote && is_cross_reference(value)) {
    item.text = notes_.text_of(value);
  } else {
    item.text = value;
  }
  keep_note_end_blanks(end_blanks_, value, trimmed_end_);
  skip_level_ = level;
  skip_item_ = true;
  skip_text_open_ = value.empty();
  // Its text's lines are wanted whole.
  children_wanted_ = level + 1;
}

void ImportAccount::skip_lines_under(int level) {
  skip_level_ = level;
  skip_item_ = false;
  children_wanted_ = kNoLevel;
}

ImportAccount::Provisional& ImportAccount::open_provisional(std::vector<Provisional>& list, LevelOne kind,
                                                            std::string_view tag, std::string_view value) {
  Provisional& line = list.emplace_back();
  line.line = line_number_;
  line.tag = tag;
  line.value = value;
  line.subs_begin = items_.size();
  provisional_ = &line;
  level_one_ = kind;
  return line;
}

void ImportAccount::close_provisional() {
  if (provisional_ != nullptr) provisional_->subs_end = items_.size();
  provisional_ = nullptr;
}

// A provisional line found not held: its own item, and what was counted
// under it belongs to it.
void ImportAccount::not_held(const Provisional& line, AccountKind kind, std::string_view text) {
  for (std::size_t i = line.subs_begin; i < line.subs_end; ++i) items_[i].dropped = true;
  AccountItem& item = add_item(line.line, kind, line.tag);
  item.text = text;
}

void ImportAccount::take_level_one(std::string_view tag, AccountTag kind, std::string_view value) {
  close_provisional();
  level_one_ = LevelOne::kOther;
  event_ = nullptr;
  children_wanted_ = kNoLevel;
  switch (kind) {
    case T::kBookkeeping: skip_lines_under(1); return;
    case T::kName:
      if (named_) {
        open_item(1, AccountKind::kName, tag, value);
      } else {
        named_ = true;
        name_.line = line_number_;
        name_.text = value;
      }
      return;
    case T::kSex:
    case T::kFams: return;
    case T::kBirth:
    case T::kChristening:
    case T::kDeath:
    case T::kBurial:
    case T::kMarriage:
    case T::kEvent:
      if (const int held = held_event(kind, individual_); held >= 0 && !events_[held].seen) {
        events_[held].seen = true;
        event_ = &events_[held];
        level_one_ = LevelOne::kEvent;
      } else {
        open_item(1, AccountKind::kEvent, tag, value);
      }
      return;
    case T::kNote:
      // The last one gives the note: the one before is not held.
      if (!notes_lines_.empty()) {
        const Provisional& before = notes_lines_.back();
        not_held(before, AccountKind::kNote,
                 is_cross_reference(before.value) ? notes_.text_of(before.value) : std::string_view(note_text_));
      }
      open_provisional(notes_lines_, LevelOne::kNote, tag, value);
      note_text_.assign(value);
      keep_note_end_blanks(note_end_blanks_, value, trimmed_end_);
      children_wanted_ = 2;  // its CONC and CONT lines, for its text
      return;
    case T::kSource: open_item(1, AccountKind::kCitation, tag, value); return;
    case T::kMedia: open_item(1, AccountKind::kMedia, tag, value); return;
    case T::kFamc:
      if (individual_) {
        open_provisional(famc_, LevelOne::kFamc, tag, value);
        lookup_ = Lookup::kFamc;
      }
      return;
    case T::kHusband:
      if (!individual_) open_provisional(husbands_, LevelOne::kSpouse, tag, value);
      return;
    case T::kWife:
      if (!individual_) open_provisional(wives_, LevelOne::kSpouse, tag, value);
      return;
    case T::kChild:
      // A child whose record does not name this family: the link is lost.
      if (!individual_ && !preview_.child_links_back(value, HashSet64::hash_of(xref_))) {
        open_item(1, AccountKind::kLink, tag, value);
      }
      return;
    default: break;
  }
  open_item(1, AccountKind::kOther, tag, value);
  if (!tag.empty() && tag.front() == '_') level_one_ = LevelOne::kUnderscore;
}

// A line of level 2 or deeper under a held (or not yet decided) line.
void ImportAccount::take_deeper(int level, std::string_view tag, AccountTag kind, std::string_view value) {
  switch (kind) {
    case T::kSource: open_item(level, AccountKind::kCitation, tag, value); return;
    case T::kMedia: open_item(level, AccountKind::kMedia, tag, value); return;
    case T::kNote: open_item(level, AccountKind::kNote, tag, value); return;
    default: break;
  }
  if (level != 2) return;
  switch (level_one_) {
    case LevelOne::kEvent:
      // The first date and the first place that are not empty are the event's.
      // Their texts are the builder's values.
      if (kind == T::kDate && event_->date == 0 && !value.empty()) event_->date = line_number_;
      if (kind == T::kPlace && event_->place == 0 && !value.empty()) event_->place = line_number_;
      break;
    case LevelOne::kNote:
      // The builder joins the note's text for its field; the report shows
      // it with its line breaks.
      if (is_cross_reference(notes_lines_.back().value)) break;
      if (kind == T::kConc) {
        note_text_ += note_end_blanks_;
        note_text_ += value;
      } else if (kind == T::kCont) {
        note_text_ += '\n';
        note_text_ += value;
      } else {
        break;
      }
      keep_note_end_blanks(note_end_blanks_, value, trimmed_end_);
      break;
    case LevelOne::kFamc:
      if (kind == T::kPedigree && !provisional_->pedi_seen) {
        provisional_->pedi_seen = true;
        provisional_->pedi_birth = says_birth(value);
      }
      break;
    default: break;
  }
}

void ImportAccount::looked_up(bool found, const FamilyIndex::Parents& parents) {
  if (lookup_ == Lookup::kFamc && !famc_.empty()) {
    famc_.back().has_parents = found;
  } else if (lookup_ == Lookup::kFamily) {
    const bool father = begins_with(parents.father_entry, "1 F");
    const bool mother = begins_with(parents.mother_entry, "1 M");
    father_xref_.assign(father ? std::string_view(parents.father_xref) : std::string_view());
    mother_xref_.assign(mother ? std::string_view(parents.mother_xref) : std::string_view());
  }
  lookup_ = Lookup::kNone;
}

void ImportAccount::check_cut(std::uint64_t line, CutField field, std::string_view tag, std::string_view given,
                              std::string_view stored, std::string_view shown) {
  if (given == stored) return;
  AccountItem& item = add_item(line, AccountKind::kCut, tag);
  item.field = field;
  item.text = shown;
  item.stored = stored;
}

void ImportAccount::close_record() {
  close_provisional();
  // Links: a child's parents come from one family; the last husband and
  // the last wife that name a record stand.
  if (!famc_.empty()) {
    const std::size_t chosen = chosen_family(famc_.size(), [this](std::size_t i) {
      return std::tuple{famc_[i].has_parents, famc_[i].pedi_seen, famc_[i].pedi_birth};
    });
    for (std::size_t i = 0; i < famc_.size(); ++i) {
      if (i != chosen) not_held(famc_[i], AccountKind::kLink, famc_[i].value);
    }
  }
  for (auto* spouses : {&husbands_, &wives_}) {
    if (spouses->empty()) continue;
    const std::string& found = spouses == &husbands_ ? father_xref_ : mother_xref_;
    const Provisional* standing = nullptr;
    for (const Provisional& spouse : *spouses) {
      if (!found.empty() && spouse.value == found) standing = &spouse;
    }
    for (const Provisional& spouse : *spouses) {
      if (&spouse != standing) not_held(spouse, AccountKind::kLink, spouse.value);
    }
  }

  // Cuts: each held value beside the text its field holds. A value no
  // longer than its field is held as it is.
  if (individual_ && named_ && values_.name.size() > event_field::kName.width) {
    check_cut(name_.line, CutField::kName, "NAME", without_padding(values_.name),
              stored_text(values_.name, event_field::kName), name_.text);
  }
  for (std::size_t i = 0; i < events_.size(); ++i) {
    const HeldEvent& event = events_[i];
    if (!event.seen) continue;
    const EventValues& values = i < 4 ? values_.of(static_cast<PersonEvent>(i)) : values_.marriage;
    if (values.date.size() > event_field::kEventDate.width) {
      check_cut(event.date, CutField::kDate, "DATE", values.date,
                stored_text(fit_date(values.date, date_room_).text, event_field::kEventDate), values.date);
    }
    if (values.place.size() > event_field::kEventPlace.width) {
      check_cut(event.place, CutField::kPlace, "PLAC", values.place,
                stored_text(values.place, event_field::kEventPlace), values.place);
    }
  }
  if (!notes_lines_.empty()) {
    const Provisional& note = notes_lines_.back();
    const bool pointer = is_cross_reference(note.value);
    // The builder's text is the whole text as far as the field and one byte
    // more: longer than the field, it was cut.
    if (values_.note.size() > event_field::kNote.width) {
      check_cut(note.line, CutField::kNote, note.tag, values_.note, stored_text(values_.note, event_field::kNote),
                pointer ? notes_.text_of(note.value) : std::string_view(note_text_));
    }
  }
}

void ImportAccount::close_level_zero() {
  if (in_record_) close_record();
  if (in_record_ || level_zero_item_) flush();
  in_record_ = false;
  level_zero_item_ = false;
  skip_level_ = kNoLevel;
  skip_item_ = false;
  children_wanted_ = kNoLevel;
  level_one_ = LevelOne::kOther;
  provisional_ = nullptr;
  named_ = false;
  name_.line = 0;
  for (HeldEvent& event : events_) {
    event.seen = false;
    event.date = 0;
    event.place = 0;
  }
  event_ = nullptr;
  notes_lines_.clear();
  famc_.clear();
  husbands_.clear();
  wives_.clear();
  father_xref_.clear();
  mother_xref_.clear();
}

bool ImportAccount::count(const AccountItem& item) {
  if (item.dropped) return false;
  if (item.kind == AccountKind::kCut) {
    ++counts_.cut[static_cast<std::size_t>(item.field)];
  } else {
    ++counts_.not_held[static_cast<std::size_t>(item.kind)];
  }
  return true;
}

void ImportAccount::flush() {
  if (items_.empty()) return;
  // In line order: the items decided when the record closed come last, so
  // the order is sorted by insertion.
  order_.resize(items_.size());
  for (std::size_t i = 0; i < items_.size(); ++i) {
    std::size_t at = i;
    for (; at > 0 && items_[order_[at - 1]].line > items_[i].line; --at) order_[at] = order_[at - 1];
    order_[at] = static_cast<std::uint32_t>(i);
  }
  for (const std::uint32_t index : order_) {
    const AccountItem& item = items_[index];
    if (count(item)) rows_.row(item);
  }
  items_.clear();
}

}  // namespace lum
