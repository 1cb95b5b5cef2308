#include "import/account_tally.h"

#include <array>
#include <bit>
#include <cstring>

#include "datafile/record.h"
#include "import/gedcom_text.h"

namespace lum {
namespace {

using T = AccountTag;

// The value of a line "N TAG value" whose tag is `tag_length` bytes long.
std::string_view value_after(std::string_view line, std::size_t tag_length) {
  return 3 + tag_length < line.size() ? line.substr(3 + tag_length) : std::string_view{};
}

// The line "2 …" has the tag `tag`, whole.
bool has_tag(std::string_view line, std::string_view tag) {
  return line.size() >= 2 + tag.size() && line.compare(2, tag.size(), tag) == 0 &&
         (line.size() == 2 + tag.size() || line[2 + tag.size()] == ' ');
}

}  // namespace

bool AccountTally::passes_over_by_tag(int level, RawLine raw) {
  const std::string_view tag = raw.plain_word();
  if (tag.empty()) return false;
  if (level > skip_level_) return true;
  skip_level_ = kNoLevel;
  if (tag == "SOUR") {
    item(level, AccountKind::kCitation);
  } else if (tag == "OBJE") {
    item(level, AccountKind::kMedia);
  } else if (tag == "NOTE" || tag == "SNOTE") {
    item(level, AccountKind::kNote);
  }
  return true;
}

// The tags that come on most lines are taken here at once; the others, and
// those whose lines are decided later, by level_one().
void AccountTally::take_level_one(std::string_view line) {
  leave_level_one();
  AccountTag kind = T::kOther;
  const std::size_t length = common_level_one_tag(line, kind);
  switch (length == 0 ? T::kOther : kind) {
    case T::kSex:
    case T::kFams: return;
    case T::kName: name_line(); return;
    case T::kBirth:
    case T::kChristening:
    case T::kDeath:
    case T::kBurial:
    case T::kMarriage: event_line(kind); return;
    case T::kSource: item(1, AccountKind::kCitation); return;
    case T::kFamc:
      if (individual_) famc_line(value_after(line, 4));
      return;
    case T::kChild:
      if (!individual_) take_child(value_after(line, 4));
      return;
    case T::kHusband:
    case T::kWife:
      if (!individual_) add_spouse(kind == T::kHusband, value_after(line, 4));
      return;
    default: take_level_one_rest(line, length, kind); return;
  }
}

void AccountTally::take_level_one_rest(std::string_view line, std::size_t length, AccountTag kind) {
  if (length == 0) {
    const std::size_t blank = line.find(' ', 2);
    length = (blank == std::string_view::npos ? line.size() : blank) - 2;
    kind = account_tag(line.substr(2, length));
  }
  level_one(kind, line.substr(2, length), value_after(line, length));
}

void AccountTally::take_level_two(std::string_view line) {
  if (skip_level_ < 2) {  // part of the item above
    if (level_one_ == LevelOne::kUnderscore && (has_tag(line, "DATE") || has_tag(line, "PLAC"))) underscore_is_event();
    return;
  }
  skip_level_ = kNoLevel;
  switch (line[2]) {
    case 'S':
      if (has_tag(line, "SOUR")) {
        item(2, AccountKind::kCitation);
      } else if (has_tag(line, "SNOTE")) {
        item(2, AccountKind::kNote);
      }
      return;
    case 'O':
      if (has_tag(line, "OBJE")) item(2, AccountKind::kMedia);
      return;
    case 'N':
      if (has_tag(line, "NOTE")) item(2, AccountKind::kNote);
      return;
    case 'P':
      if (level_one_ == LevelOne::kFamc && has_tag(line, "PEDI")) deeper(2, T::kPedigree, value_after(line, 4));
      return;
    default: return;
  }
}

// Any other line but a header (take() took those), taken apart as
// ImportAccount does.
void AccountTally::take_other(std::string_view line) {
  const AccountLine parts = account_line(line);
  if (!parts.gedcom) return;
  const int level = parts.level;
  if (level != 0 && !in_record_ && !level_zero_item_) return;
  const std::string_view xref = parts.xref, tag = parts.tag, value = parts.value;
  const AccountTag kind = account_tag(tag);
  if (level == 0) {
    level_zero(line, false, kind, xref);
  } else if (level_zero_item_ || level > skip_level_) {
    if (level_one_ == LevelOne::kUnderscore && level == 2 && (kind == T::kDate || kind == T::kPlace)) {
      underscore_is_event();
    }
  } else {
    skip_level_ = kNoLevel;
    if (level == 1) {
      level_one(kind, tag, value);
    } else {
      deeper(level, kind, value);
    }
  }
}

void AccountTally::level_zero(std::string_view line, bool header, AccountTag kind, std::string_view xref) {
  close_level_zero();
  if (header) {
    individual_ = ends_with(line, "@ INDI");
    if (individual_) {
      individual_hash_ = HashSet64::hash_of(cut_between(line, 2, 5));
    } else {
      family_hash_ = HashSet64::hash_of(cut_between(line, 2, 4));
      lookup_ = Lookup::kFamily;
    }
    in_record_ = true;
    return;
  }
  if (kind == T::kHeld) return;
  // Not held unless a record's note points to it, as finish() settles.
  if (kind == T::kNote && !xref.empty()) note_records_.push_back(HashSet64::hash_of(xref));
  level_zero_item_ = true;
  item(0, AccountKind::kRecord);
}

void AccountTally::level_one(AccountTag kind, std::string_view tag, std::string_view value) {
  leave_level_one();
  switch (kind) {
    case T::kBookkeeping: skip_level_ = 1; return;
    case T::kName: name_line(); return;
    case T::kSex:
    case T::kFams: return;
    case T::kBirth:
    case T::kChristening:
    case T::kDeath:
    case T::kBurial:
    case T::kMarriage:
    case T::kEvent: event_line(kind); return;
    case T::kNote:
      // The last one gives the note: the one before is not held.
      if (has_note_) not_held(note_under_, AccountKind::kNote);
      has_note_ = true;
      note_under_ = {};
      under_ = &note_under_;
      note_points_ = is_cross_reference(value);
      if (note_points_) note_hash_ = HashSet64::hash_of(value);
      return;
    case T::kSource: item(1, AccountKind::kCitation); return;
    case T::kMedia: item(1, AccountKind::kMedia); return;
    case T::kFamc:
      if (individual_) famc_line(value);
      return;
    case T::kHusband:
    case T::kWife:
      if (!individual_) add_spouse(kind == T::kHusband, value);
      return;
    case T::kChild:
      if (!individual_) take_child(value);
      return;
    default: break;
  }
  item(1, AccountKind::kOther);
  if (!tag.empty() && tag.front() == '_') {
    level_one_ = LevelOne::kUnderscore;
    underscore_event_ = false;
  }
}

// Out of the way of the lines most records are made of, as is take_child().
void AccountTally::add_spouse(bool husband, std::string_view xref) {
  Spouse& spouse = (husband ? husbands_ : wives_).emplace_back();
  spouse.xref_hash = HashSet64::hash_of(xref);
  under_ = &spouse.under;
}

// A child whose record may not name this family (then the link is lost,
// and what is counted under the line belongs to it): held until finish()
// knows every FAMC line.
void AccountTally::take_child(std::string_view xref) {
  children_.push_back(HashSet64::pair_of(HashSet64::hash_of(xref), family_hash_));
  child_under_ = {};
  under_ = &child_under_;
  child_open_ = true;
}

void AccountTally::end_child() {
  child_open_ = false;
  if (child_under_.citations != 0 || child_under_.media != 0 || child_under_.notes != 0) {
    under_children_.emplace_back(children_.size() - 1, child_under_);
  }
}

void AccountTally::finish() {
  close_level_zero();
  std::size_t next_under = 0;
  for (std::size_t i = 0; i < children_.size(); ++i) {
    const bool under = next_under < under_children_.size() && under_children_[next_under].first == i;
    if (!child_families_.contains(children_[i])) {
      not_held(under ? under_children_[next_under].second : Under{}, AccountKind::kLink);
    }
    if (under) ++next_under;
  }
  for (const std::uint64_t note : note_records_) {
    if (held_notes_.contains(note)) --counts_.not_held[static_cast<std::size_t>(AccountKind::kRecord)];
  }
}

// A line of level 2 or deeper under a held (or not yet decided) line.
void AccountTally::deeper(int level, AccountTag kind, std::string_view value) {
  switch (kind) {
    case T::kSource: item(level, AccountKind::kCitation); return;
    case T::kMedia: item(level, AccountKind::kMedia); return;
    case T::kNote: item(level, AccountKind::kNote); return;
    default: break;
  }
  if (level != 2 || level_one_ != LevelOne::kFamc || kind != T::kPedigree) return;
  Famc& famc = famc_.back();
  if (famc.pedi_seen) return;
  famc.pedi_seen = true;
  famc.pedi_birth = says_birth(value);
}

// A program's own tag with a date or a place under it is an event.
void AccountTally::underscore_is_event() {
  if (underscore_event_) return;
  underscore_event_ = true;
  --counts_.not_held[static_cast<std::size_t>(AccountKind::kOther)];
  ++counts_.not_held[static_cast<std::size_t>(AccountKind::kEvent)];
}

// A line found not held: its own item, and what was counted under it belongs to it.
void AccountTally::not_held(const Under& under, AccountKind kind) {
  counts_.not_held[static_cast<std::size_t>(AccountKind::kCitation)] -= under.citations;
  counts_.not_held[static_cast<std::size_t>(AccountKind::kMedia)] -= under.media;
  counts_.not_held[static_cast<std::size_t>(AccountKind::kNote)] -= under.notes;
  add(kind);
}

void AccountTally::looked_up(bool found, const FamilyIndex::Parents& parents) {
  if (lookup_ == Lookup::kFamc && !famc_.empty()) {
    famc_.back().has_parents = found;
  } else if (lookup_ == Lookup::kFamily) {
    const bool father = begins_with(parents.father_entry, "1 F");
    const bool mother = begins_with(parents.mother_entry, "1 M");
    has_father_ = father && !parents.father_xref.empty();
    has_mother_ = mother && !parents.mother_xref.empty();
    if (has_father_) father_hash_ = HashSet64::hash_of(parents.father_xref);
    if (has_mother_) mother_hash_ = HashSet64::hash_of(parents.mother_xref);
  }
  lookup_ = Lookup::kNone;
}

void AccountTally::close_record() {
  if (child_open_) end_child();
  under_ = nullptr;
  if (has_note_ && note_points_) held_notes_.insert(note_hash_);
  // Links: a child's parents come from one family; the last husband and
  // the last wife that name a record stand.
  if (!famc_.empty()) {
    const std::size_t chosen = chosen_family(famc_.size(), [this](std::size_t i) {
      return std::tuple{famc_[i].has_parents, famc_[i].pedi_seen, famc_[i].pedi_birth};
    });
    for (std::size_t i = 0; i < famc_.size(); ++i) {
      if (i != chosen) not_held(famc_[i].under, AccountKind::kLink);
    }
  }
  auto spouses = [this](const std::vector<Spouse>& list, bool found, std::uint64_t found_hash) {
    std::size_t standing = list.size();
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (found && list[i].xref_hash == found_hash) standing = i;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i != standing) not_held(list[i].under, AccountKind::kLink);
    }
  };
  spouses(husbands_, has_father_, father_hash_);
  spouses(wives_, has_mother_, mother_hash_);

  // Cuts: a value no longer than its field is held as it is.
  auto cut = [this](CutField field) { ++counts_.cut[static_cast<std::size_t>(field)]; };
  if (individual_ && named_ && values_.name.size() > event_field::kName.width &&
      without_padding(values_.name) != stored_text(values_.name, event_field::kName)) {
    cut(CutField::kName);
  }
  const std::array<const EventValues*, 5> events = {&values_.birth, &values_.christening, &values_.death,
                                                    &values_.burial, &values_.marriage};
  for (unsigned left = seen_; left != 0; left &= left - 1) {
    const EventValues& values = *events[static_cast<std::size_t>(std::countr_zero(left))];
    // Longer than its field, a date is never held as it is.
    if (values.date.size() > event_field::kEventDate.width) cut(CutField::kDate);
    if (values.place.size() > event_field::kEventPlace.width &&
        values.place != stored_text(values.place, event_field::kEventPlace)) {
      cut(CutField::kPlace);
    }
  }
  if (has_note_ && values_.note.size() > event_field::kNote.width &&
      values_.note != stored_text(values_.note, event_field::kNote)) {
    cut(CutField::kNote);
  }
}

void AccountTally::close_level_zero() {
  if (in_record_) close_record();
  in_record_ = false;
  level_zero_item_ = false;
  skip_level_ = kNoLevel;
  level_one_ = LevelOne::kOther;
  underscore_event_ = false;
  under_ = nullptr;
  named_ = false;
  seen_ = 0;
  has_note_ = false;
  famc_.clear();
  husbands_.clear();
  wives_.clear();
  has_father_ = has_mother_ = false;
}

}  // namespace lum
