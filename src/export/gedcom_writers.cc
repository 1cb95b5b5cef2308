#include "export/gedcom_writers.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "common/locations.h"
#include "datafile/date_phrase.h"
#include "platform/byte_words.h"
#include "platform/utf8.h"

namespace lum {
namespace {

// The decimal digits of a number: its number text without the leading blank.
void set_digits(std::string& text, std::int64_t value) {
  char digits[24];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  text.assign(digits, result.ptr);
}

bool blank_start(std::string_view field, std::size_t count) {
  return field.substr(0, count).find_first_not_of(' ') == std::string_view::npos;
}

bool is_male(char sex) { return sex == 'M' || sex == 'm'; }
bool is_female(char sex) { return sex == 'F' || sex == 'f'; }

}  // namespace

void to_gedcom_name(std::string_view name_field, std::string& gedcom_name) {
  std::string_view surname;
  std::string_view given = name_field;
  std::size_t comma = name_field.find(',');
  if (comma != std::string_view::npos) {
    surname = name_field.substr(0, comma);
    given = name_field.substr(comma + 1);
  }
  std::size_t pair = given.find("  ");
  if (pair != std::string_view::npos) given = given.substr(0, pair);
  // The name begins with the given part when there is one: its one leading
  // blank is dropped here rather than from the joined name.
  if (!given.empty() && given.front() == ' ') given.remove_prefix(1);

  gedcom_name.assign(given);
  if (comma != std::string_view::npos) {
    gedcom_name.push_back('/');
    gedcom_name.append(surname);
    gedcom_name.push_back('/');
  }
}

namespace {

std::string_view without_trailing_blanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool is_hebrew_date_without_year(std::string_view date) {
  if (!date.starts_with("@#DHEBREW@")) return false;
  const std::size_t last = date.find_last_of(' ');
  const std::string_view tail = last == std::string_view::npos ? date : date.substr(last + 1);
  return tail.empty() || tail.find_first_not_of("0123456789") != std::string_view::npos;
}

}  // namespace

std::string_view date_for_export(std::string_view date, std::string& room) {
  const std::string_view text = without_trailing_blanks(date);
  if (!is_hebrew_date_without_year(text)) return date;
  return make_date_phrase(text, room);
}

void blank_line_breaks(Record& record) {
  // Done for every record read, and nearly every record holds none. CR, LF
  // and NUL are all below 14: eight bytes at a time, (w - 14...) & ~w sets
  // a byte's high bit for some byte below 14 (exactly when there is one),
  // so a record costs a few dozen operations. Only then are the bytes
  // looked at one by one.
  char* bytes = record.data();
  std::uint64_t found = 0;
  const auto below_14 = [&](std::size_t at) { return bytes_below(load_word(bytes + at), 14); };
  static_assert(kRecordLength % 32 == 0);
  for (std::size_t at = 0; at < kRecordLength; at += 32) {
    found |= below_14(at) | below_14(at + 8) | below_14(at + 16) | below_14(at + 24);
  }
  if (found == 0) return;
  for (std::size_t i = 0; i < kRecordLength; ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n' || c == '\0') bytes[i] = ' ';
  }
}

bool fields_written_are_utf8(const Record& record) {
  using namespace event_field;
  // One test of the bytes from Name to the end (the fields between are not
  // written, and only make the answer a cautious "no"), then no field may
  // begin inside a character: each field is then UTF-8 on its own. The
  // spouse's name begins 2 bytes into Relatives and ends 45 bytes later.
  const std::size_t first = kName.offset;
  if (!valid_utf8(std::string_view(record.data() + first, kRecordLength - first))) return false;
  constexpr std::size_t kStarts[] = {
      kSex.offset,          kPersonNumber.offset, kEventType.offset,     kEventDate.offset,
      kEventPlace.offset,   kRelatives.offset,    kRelatives.offset + 2, kRelatives.offset + 2 + kName.width,
      kFatherNumber.offset, kNote.offset};
  for (std::size_t at : kStarts) {
    if (is_utf8_continuation(static_cast<unsigned char>(record.data()[at]))) return false;
  }
  return true;
}

void GedcomWriter::start_numbers(std::int64_t individual, std::int64_t family) {
  individual_number_ = individual;
  family_number_ = family;
  set_digits(individual_number_text_, individual_number_);
  set_digits(family_number_text_, family_number_);
}

void GedcomWriter::next_individual_number() {
  ++individual_number_;
  set_digits(individual_number_text_, individual_number_);
}

void GedcomWriter::next_family_number() {
  ++family_number_;
  set_digits(family_number_text_, family_number_);
}

void GedcomWriter::write_tagged(std::string_view tag, std::string_view value, Location at) {
  lines_.start(tag);
  lines_.add(value);
  lines_.write(at);
}

void GedcomWriter::write_pointer(std::string_view head, std::string_view number_text, std::string_view tail,
                                 Location at) {
  lines_.start(head);
  lines_.add(number_text);
  lines_.add(tail);
  lines_.write(at);
}

void GedcomWriter::write_individual_head(Location head_at, Location name_at) {
  write_pointer("0 @I", individual_number_text_, "@ INDI", head_at);
  write_tagged("1 NAME ", gedcom_name_, name_at);
}

void GedcomWriter::write_family_link(Location at) { write_pointer("1 FAMS @F", family_number_text_, "@", at); }

void GedcomWriter::write_event_individual(std::string_view event_line) {
  to_gedcom_name();
  write_individual_head(loc::kWriteEventIndividualHead, loc::kWriteEventIndividualName);
  write_tagged("1 SEX ", record_.get(event_field::kSex), loc::kWriteEventIndividualSex);
  emit(event_line, loc::kWriteEventLine);
  write_date_and_place();
  write_notes();
}

void GedcomWriter::write_date_and_place() {
  std::string_view date = date_for_export(record_.get(event_field::kEventDate), date_room_);
  if (!blank_start(date, 3)) write_tagged("2 DATE ", date, loc::kWriteDate);
  std::string_view place = record_.get(event_field::kEventPlace);
  if (place[0] != ' ') write_tagged("2 PLAC ", place, loc::kWritePlace);
}

void GedcomWriter::write_notes() {
  std::string_view relatives = record_.get(event_field::kRelatives);
  bool note_written = false;
  if (!blank_start(relatives, 3)) {
    write_tagged("1 NOTE ", relatives, loc::kWriteRelativesNote);
    note_written = true;
  }
  std::string_view note = record_.get(event_field::kNote);
  if (blank_start(note, 3)) return;
  if (note_written) {
    write_tagged("2 CONT ", note, loc::kWriteNoteCont);
  } else {
    write_tagged("1 NOTE ", note, loc::kWriteNote);
  }
}

void GedcomWriter::write_marriage() {
  husband_number_text_.clear();
  wife_number_text_.clear();
  to_gedcom_name();
  write_record_person();
  next_individual_number();
  if (spouse_text_[0] != ' ') {
    record_.set(event_field::kName, spouse_text_);
    to_gedcom_name();
    write_spouse();
    next_individual_number();
  }
  write_pointer("0 @F", family_number_text_, "@ FAM", loc::kWriteFamilyHead);
  if (!husband_number_text_.empty()) {
    write_pointer("1 HUSB @I", husband_number_text_, "@", loc::kWriteHusband);
  }
  if (!wife_number_text_.empty()) {
    write_pointer("1 WIFE @I", wife_number_text_, "@", loc::kWriteWife);
  }
  emit("1 MARR ", loc::kWriteMarriageLine);
  write_date_and_place();
}

void GedcomWriter::write_record_person() {
  write_individual_head(loc::kWriteRecordPersonHead, loc::kWriteRecordPersonName);
  char sex = record_.get(event_field::kSex)[0];
  write_tagged("1 SEX ", record_.get(event_field::kSex), loc::kWriteRecordPersonSex);
  write_family_link(loc::kWriteRecordPersonFams);
  write_notes();
  // The import writes a marriage as the husband's record, "S-" and the
  // wife in Relatives, or, without a husband, as the wife's: a Sex other
  // than M or F is read by that, so that the family names both spouses.
  const std::string_view relatives = record_.get(event_field::kRelatives);
  person_is_husband_ = is_male(sex) || (!is_female(sex) && relatives.substr(0, 2) == "S-");
  if (person_is_husband_) {
    set_husband();
  } else {
    set_wife();
  }
  spouse_text_.assign(relatives.substr(2));
}

void GedcomWriter::write_spouse() {
  write_individual_head(loc::kWriteSpouseHead, loc::kWriteSpouseName);
  char sex = record_.get(event_field::kSex)[0];
  if (is_male(sex)) emit("1 SEX F", loc::kWriteSpouseSex);
  if (is_female(sex)) emit("1 SEX M", loc::kWriteSpouseSex);
  write_family_link(loc::kWriteSpouseFams);
  write_notes();
  if (person_is_husband_) {
    set_wife();
  } else {
    set_husband();
  }
}

}  // namespace lum
