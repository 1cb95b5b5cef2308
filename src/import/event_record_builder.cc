#include "import/event_record_builder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>

#include "common/locations.h"
#include "import/date_fitting.h"
#include "import/gedcom_text.h"

namespace lum {
namespace {

// The value is exactly `word`; compared as begins_with compares, without a
// call: five tests for every record.
bool holds(std::string_view value, std::string_view word) {
  return value.size() == word.size() && begins_with(value, word);
}

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// reorder_name() appended to `out`.
void append_reordered_name(std::string& out, std::string_view line) {
  std::string_view name = cut_after(line, 7);
  std::size_t slash = name.find('/');
  std::string_view given = name.substr(0, slash);
  std::string_view suffix;
  if (slash != std::string_view::npos) {
    std::string_view rest = name.substr(slash + 1);
    const std::size_t second = rest.find('/');
    if (second != std::string_view::npos) {
      suffix = rest.substr(second + 1);
      while (!suffix.empty() && suffix.front() == ' ') suffix.remove_prefix(1);
    }
    if (!suffix.empty()) {
      // "Andrew W. /Willis/ Jr.": the suffix follows the given names, so that
      // father and son keep one surname.
      out.append(rest.data(), second);
    } else {
      // The stretches between slashes appended whole, not byte by byte: a
      // name is formed for most individuals and for every parent line.
      for (std::size_t next; (next = rest.find('/')) != std::string_view::npos; rest.remove_prefix(next + 1)) {
        out.append(rest.data(), next);
      }
      out.append(rest);
    }
  }
  out += ", ";
  out += given;
  if (suffix.empty()) return;
  if (!given.empty() && given.back() != ' ') out += ' ';
  // Any further "/" is dropped, as every "/" of a name is.
  for (std::size_t next; (next = suffix.find('/')) != std::string_view::npos; suffix.remove_prefix(next + 1)) {
    out.append(suffix.data(), next);
  }
  out.append(suffix);
}

void assign_padded_number(std::string& out, std::string_view text) {
  out.clear();
  if (text.size() < 6) out.assign(6 - text.size(), '0');
  out += text;
}

// `prefix` and reorder_name() in place of `out`, whose storage is reused from
// record to record: names are on most lines that the scan keeps.
void assign_reordered_name(std::string& out, std::string_view prefix, std::string_view line) {
  out.assign(prefix);
  append_reordered_name(out, line);
}

// Texts joined into one field value in a fixed buffer, without an
// allocation; a field holds at most a record's bytes, and the field cuts the
// value to its width.
class JoinedText {
 public:
  JoinedText(std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) {
      const std::size_t n = std::min(part.size(), buffer_.size() - used_);
      if (n != 0) std::memcpy(buffer_.data() + used_, part.data(), n);
      used_ += n;
    }
  }
  std::string_view text() const { return std::string_view(buffer_.data(), used_); }

 private:
  std::array<char, kRecordLength> buffer_;
  std::size_t used_ = 0;
};

}  // namespace

std::string reorder_name(std::string_view line) {
  std::string result;
  append_reordered_name(result, line);
  return result;
}

std::string pad_number(std::string_view text) {
  std::string result;
  assign_padded_number(result, text);
  return result;
}

std::string_view cross_reference_number(std::string_view cross_reference) {
  std::string_view number = cross_reference;
  if (!number.empty() && number.front() == '@') number.remove_prefix(1);
  if (!number.empty() && number.back() == '@') number.remove_suffix(1);
  while (!number.empty() && is_ascii_letter(number.front())) number.remove_prefix(1);
  return number;
}

EventValues& RecordValues::of(PersonEvent event) {
  switch (event) {
    case PersonEvent::kBirth: return birth;
    case PersonEvent::kChristening: return christening;
    case PersonEvent::kDeath: return death;
    case PersonEvent::kBurial: break;
  }
  return burial;
}

const EventValues& RecordValues::of(PersonEvent event) const { return const_cast<RecordValues&>(*this).of(event); }

void RecordValues::clear() {
  for (std::string* value : {&number, &name, &sex, &father, &father_number, &mother, &mother_number, &note}) {
    value->clear();
  }
  for (EventValues* event : {&birth, &christening, &death, &burial, &marriage}) {
    event->word.clear();
    event->date.clear();
    event->place.clear();
  }
}

namespace {

// The fields that every record of an individual shares.
void fill_person_fields(Record& record, const RecordValues& values) {
  record.set(event_field::kName, values.name);
  record.set(event_field::kSex, values.sex);
  record.set(event_field::kNote, values.note);
  record.set(event_field::kPersonNumber, values.number);
  record.set(event_field::kRelatives, JoinedText{values.father, "  ", values.mother}.text());
  record.set(event_field::kFatherNumber, values.father_number);
  record.set(event_field::kMotherNumber, values.mother_number);
}

}  // namespace

void fill_person_event(Record& record, const RecordValues& values, PersonEvent event, std::string& date_room) {
  const EventValues& ev = values.of(event);
  fill_person_fields(record, values);
  record.set(event_field::kEventType, ev.word);
  record.set(event_field::kEventDate, fit_date(ev.date, date_room).text);
  record.set(event_field::kEventPlace, ev.place);
}

void fill_person_record(Record& record, const RecordValues& values) {
  fill_person_fields(record, values);
  record.set(event_field::kEventType, kPersonRecordType);
}

void fill_marriage(Record& record, const RecordValues& values, std::string& date_room) {
  // The wife's marriage, unless there is a husband.
  record.set(event_field::kName, values.mother);
  record.set(event_field::kSex, "F");
  record.set(event_field::kNote, values.note);
  record.set(event_field::kPersonNumber, values.mother_number);
  record.set(event_field::kEventType, values.marriage.word);
  record.set(event_field::kEventDate, fit_date(values.marriage.date, date_room).text);
  record.set(event_field::kEventPlace, values.marriage.place);
  if (!values.father.empty()) {
    record.set(event_field::kName, values.father);
    record.set(event_field::kSex, "M");
    record.set(event_field::kPersonNumber, values.father_number);
    record.set(event_field::kRelatives, JoinedText{"S-", values.mother}.text());
    record.set(event_field::kFatherNumber, values.mother_number);
  }
}

// The tests of the line scan, in their fixed order: a later test sees what an
// earlier one did to the same line. Apart from the two header tests every
// test looks for a level-1 or a level-2 tag, and no line has both, so the
// first two bytes pass most lines on to one group of tests or to none.
void EventRecordBuilder::scan_line(std::string_view line) {
  // Only a line ending "I" or "M" can be a record's header.
  if (!line.empty() && (line.back() == 'I' || line.back() == 'M')) scan_header(line);
  if (line.size() < 2 || line[1] != ' ') return;
  if (line[0] == '1') {
    // Whatever its tag, a level-1 line ends the lines of the event above it,
    // and a note's.
    event_context_ = EventContext::kNone;
    continuing_note_ = false;
    if (line.size() >= 5) scan_level_one(line);  // the shortest tag is "1 SEX"
  }
  if (line[0] == '2' && line.size() >= 6) scan_level_two(line);
}

void EventRecordBuilder::scan_header(std::string_view line) {
  if (ends_with(line, "@ INDI")) {
    assign_person_number(values_.number, cut_between(line, 2, 5),
                         opening_individual_ ? Numbered::kNextIndividual : Numbered::kByText);
    individual_ = true;
  }
  if (ends_with(line, "@ FAM")) {
    values_.number = cross_reference_number(cut_between(line, 2, 4));
    values_.marriage.word = "MARRIAGE";
    family_ = true;
  }
}

// The event's word is set by every line of its kind; only the first opens a
// context, so that a second birth's date or place never replaces the first's.
void EventRecordBuilder::open_event(EventContext context, std::string_view word) {
  if (!word.empty()) values_.of(context)->word = word;
  bool& opened = opened_[static_cast<std::size_t>(context)];
  if (opened) return;
  opened = true;
  event_context_ = context;
}

// Tags are matched whole: "1 CHRA" is no christening, "1 BIRTH" no birth;
// the parents' lines by their beginning. A line's tag has one first
// letter, so only the tests for that letter are made.
void EventRecordBuilder::scan_level_one(std::string_view line) {
  switch (line[2]) {
    case 'N':
      if (begins_with_tag(line, "1 NAME") && !named_) {
        assign_reordered_name(values_.name, "", line);
        named_ = true;
      }
      if (begins_with_tag(line, "1 NOTE")) assign_note(cut_after(line, 7));
      return;
    case 'S':
      if (begins_with_tag(line, "1 SEX")) values_.sex = cut_after(line, 6);
      // A shared note is read as a note.
      if (begins_with_tag(line, "1 SNOTE")) assign_note(cut_after(line, 8));
      return;
    case 'B':
      if (begins_with_tag(line, "1 BIRT")) open_event(EventContext::kBirth, "BIRTH");
      if (begins_with_tag(line, "1 BURI")) open_event(EventContext::kBurial, "BURIAL");
      return;
    case 'C':
      if (begins_with_tag(line, "1 CHR")) open_event(EventContext::kChristening, "CHRISTENING");
      return;
    case 'D':
      if (begins_with_tag(line, "1 DEAT")) open_event(EventContext::kDeath, "DEATH");
      return;
    case 'M':
      if (begins_with_tag(line, "1 MARR")) open_event(EventContext::kMarriage, {});
      if (begins_with(line, "1 MOTH") && individual_) assign_reordered_name(values_.mother, "M-", line);
      if (begins_with(line, "1 MOTH") && family_) assign_reordered_name(values_.mother, "", line);
      return;
    case 'F':
      if (begins_with(line, "1 FATH") && individual_) assign_reordered_name(values_.father, "F-", line);
      if (begins_with(line, "1 FATH") && family_) assign_reordered_name(values_.father, "", line);
      return;
    default: return;
  }
}

// Within an event's lines the first date and the first place that are not
// empty are its own.
void EventRecordBuilder::scan_level_two(std::string_view line) {
  EventValues* open = nullptr;
  const Numbered parent = parent_line_ != PersonNumbers::kNoLine ? Numbered::kParent : Numbered::kByText;
  switch (line[2]) {
    case 'C':
      if (continuing_note_) continue_note(line);
      return;
    case 'D':
      open = values_.of(event_context_);
      if (open != nullptr && begins_with_tag(line, "2 DATE") && open->date.empty()) open->date = cut_after(line, 7);
      return;
    case 'P':
      open = values_.of(event_context_);
      if (open != nullptr && begins_with_tag(line, "2 PLAC") && open->place.empty()) open->place = cut_after(line, 7);
      return;
    case 'F':
      if (begins_with(line, "2 FNUM")) assign_person_number(values_.father_number, cut_after(line, 7), parent);
      return;
    case 'M':
      if (begins_with(line, "2 MNUM")) assign_person_number(values_.mother_number, cut_after(line, 7), parent);
      return;
    default: return;
  }
}

void EventRecordBuilder::scan_individual_line(std::string_view line) {
  opening_individual_ = true;
  scan_line(line);
  opening_individual_ = false;
}

void EventRecordBuilder::scan_parent_number_line(std::string_view line, std::size_t family_index_line) {
  parent_line_ = family_index_line;
  scan_line(line);
  parent_line_ = PersonNumbers::kNoLine;
}

void EventRecordBuilder::parent_numbers_ahead(std::size_t father_line, std::size_t mother_line) const {
  if (numbers_ == nullptr || !numbers_->renumbered()) return;
  numbers_->fetch_parent_early(father_line);
  numbers_->fetch_parent_early(mother_line);
}

void EventRecordBuilder::assign_person_number(std::string& out, std::string_view cross_reference, Numbered by) {
  if (numbers_ != nullptr && numbers_->renumbered()) {
    std::uint32_t order = 0;
    switch (by) {
      case Numbered::kByText: order = numbers_->order_of(cross_reference); break;
      case Numbered::kNextIndividual: order = numbers_->order_of_next_individual(cross_reference); break;
      case Numbered::kParent: order = numbers_->order_of_parent(cross_reference, parent_line_); break;
    }
    if (order != 0) {
      assign_padded_number(out, std::to_string(order));
      return;
    }
  }
  assign_padded_number(out, cross_reference_number(cross_reference));
}

// A pointer gives its note record's text, cut to its field like any value;
// a text may go on in the lines below.
void EventRecordBuilder::assign_note(std::string_view value) {
  if (is_cross_reference(value)) {
    values_.note = notes_ != nullptr ? notes_->text_of(value) : std::string_view();
    return;
  }
  values_.note = value;
  continuing_note_ = true;
  keep_note_end_blanks(note_end_blanks_, value, trimmed_end_);
}

// Only as much as the field holds and the byte its cut looks at is kept.
void EventRecordBuilder::continue_note(std::string_view line) {
  const bool conc = begins_with_tag(line, "2 CONC");
  if (!conc && !begins_with_tag(line, "2 CONT")) return;
  const std::string_view value = cut_after(line, 7);
  std::string& note = values_.note;
  join_note_line(conc, value, note_end_blanks_, note.empty(), [&note](std::string_view part) {
    note.append(part.substr(0, NoteRecords::kKept - std::min(note.size(), NoteRecords::kKept)));
  });
  keep_note_end_blanks(note_end_blanks_, value, trimmed_end_);
}

void EventRecordBuilder::write_records() {
  Record& record = data_file_.current();
  bool person_event = false;
  auto write_person_event = [&](PersonEvent event, std::string_view word, Location at) {
    if (!holds(values_.of(event).word, word)) return;
    fill_person_event(record, values_, event, date_room_);
    write_current(at);
    person_event = true;
  };
  write_person_event(PersonEvent::kBirth, "BIRTH", loc::kWriteBirthRecord);
  write_person_event(PersonEvent::kChristening, "CHRISTENING", loc::kWriteChristeningRecord);
  write_person_event(PersonEvent::kDeath, "DEATH", loc::kWriteDeathRecord);
  write_person_event(PersonEvent::kBurial, "BURIAL", loc::kWriteBurialRecord);
  // Every individual has a record, so that no one is lost with the links
  // through it: one without events has its own.
  if (individual_ && !person_event) {
    fill_person_record(record, values_);
    write_current(loc::kWritePersonRecord);
  }
  if (holds(values_.marriage.word, "MARRIAGE")) {
    fill_marriage(record, values_, date_room_);
    write_current(loc::kWriteMarriageRecord);
  }
  start_next_record();
}

void EventRecordBuilder::write_current(Location at) {
  data_file_.write_event_record(at);
  progress_.records_written(data_file_.next_record_number() - 2, expected_);
}

void EventRecordBuilder::start_next_record() {
  values_.clear();
  event_context_ = EventContext::kNone;
  opened_ = {};
  named_ = false;
  continuing_note_ = false;
  individual_ = false;
  family_ = false;
}

}  // namespace lum
