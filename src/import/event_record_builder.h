#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/conversion_progress.h"
#include "datafile/family_data_file.h"
#include "import/note_records.h"
#include "import/person_numbers.h"

namespace lum {

// The four events of an individual, in the order their records are written.
enum class PersonEvent { kBirth, kChristening, kDeath, kBurial };

// The event whose "2 DATE" and "2 PLAC" lines the scan is reading: opened by
// the first level-1 line of each event's kind in a record, closed by the
// next level-1 line of any tag.
enum class EventContext { kNone, kBirth, kChristening, kDeath, kBurial, kMarriage };

// One event's values: its word ("BIRTH", ...), its date and its place.
struct EventValues {
  std::string word;
  std::string date;
  std::string place;
};

// The values drawn from one record.
struct RecordValues {
  std::string number;  // padded for an individual, bare for a family
  std::string name;
  std::string sex;
  EventValues birth;
  EventValues christening;
  EventValues death;
  EventValues burial;
  EventValues marriage;
  std::string father;  // "F-" and the name, or the husband's name
  std::string father_number;
  std::string mother;  // "M-" and the name, or the wife's name
  std::string mother_number;
  std::string note;

  EventValues& of(PersonEvent event);
  const EventValues& of(PersonEvent event) const;
  // The event whose date and place the context fills; null for kNone.
  // Inline: a record's every date and place line asks.
  EventValues* of(EventContext context) {
    switch (context) {
      case EventContext::kNone: return nullptr;
      case EventContext::kBirth: return &birth;
      case EventContext::kChristening: return &christening;
      case EventContext::kDeath: return &death;
      case EventContext::kBurial: return &burial;
      case EventContext::kMarriage: break;
    }
    return &marriage;
  }
  // Every value empty, the storage kept for the next record.
  void clear();
};

// The name of a "1 NAME", "1 FATH" or "1 MOTH" line, surname first: the
// text between the first and the second "/", ", ", then the part before the
// first "/" (its trailing blank kept) and, after a blank where it needs one,
// the suffix after the second "/" ("Willis, Andrew W. Jr."). Without a
// suffix the surname is everything after the first "/" without any "/".
std::string reorder_name(std::string_view line);
// Zeros in front up to 6 characters; longer texts unchanged.
std::string pad_number(std::string_view text);
// The number of a cross-reference cut from its line: one leading and one
// trailing "@" dropped where present, then the leading letters, so that @I12@,
// @IND12@ and @12@ all give 12.
std::string_view cross_reference_number(std::string_view cross_reference);

// Assign the current record's fields for one event from the record's values;
// a date too long for its field is made to fit in `date_room` (fit_date).
void fill_person_event(Record& record, const RecordValues& values, PersonEvent event, std::string& date_room);
// The record of an individual without events: its own fields, no date or place.
void fill_person_record(Record& record, const RecordValues& values);
void fill_marriage(Record& record, const RecordValues& values, std::string& date_room);

// Turns one collected GEDCOM record (an individual or a family) into event
// records of the family data file. The lines are scanned one by one as they
// are stored, so a record of any length costs no memory; when the record
// closes, write_records() writes its events, tells the running count and
// starts the next record empty.
class EventRecordBuilder {
 public:
  EventRecordBuilder(FamilyDataFile& data_file, ConversionProgress& progress)
      : data_file_(data_file), progress_(progress) {}

  // The count of expected records told with each record written.
  void set_expected_record_count(std::int64_t count) { expected_ = count; }

  // Where a "1 NOTE" line whose value is a cross-reference finds its text;
  // without them, such a note is empty.
  void set_note_records(NoteRecords* notes) { notes_ = notes; }

  // The numbers of individuals, fathers and mothers when they are numbered
  // in order; without them, each is its cross-reference's number.
  void set_person_numbers(PersonNumbers* numbers) { numbers_ = numbers; }

  // One line of the current record, in the order the lines are stored.
  void scan_line(std::string_view line);
  // The blanks the reader trimmed from the end of the GEDCOM line stored
  // next (GedcomLineReader::trimmed_end), for a note's CONC line after it.
  void line_ends_in(std::string_view trimmed_end) { trimmed_end_ = trimmed_end; }
  // True while a "1 NOTE" line's text may go on in "2 CONC" and "2 CONT"
  // lines: the next level-1 line ends it.
  bool continues_note() const { return continuing_note_; }
  // The same for a GEDCOM line that opens an individual's record (not the
  // trailer), and for a "2 FNUM " or "2 MNUM " line made of FAM.TMP's line
  // `family_index_line`: their numbers are found without a look-up.
  void scan_individual_line(std::string_view line);
  void scan_parent_number_line(std::string_view line, std::size_t family_index_line);
  // Such lines of these FAM.TMP lines come soon: their numbers are fetched.
  void parent_numbers_ahead(std::size_t father_line, std::size_t mother_line) const;

  // The record has closed: one event record per event it mentions (an
  // individual without events gives its PERSON record, a family always its
  // marriage record), the progress line after each, then
  // every value empty for the next record. A failed write leaves the values
  // as they were; the import is abandoned then anyway.
  void write_records();

  // The values drawn from the lines scanned so far.
  const RecordValues& values() const { return values_; }

 private:
  void scan_header(std::string_view line);
  void scan_level_one(std::string_view line);
  void scan_level_two(std::string_view line);
  void assign_note(std::string_view value);
  void continue_note(std::string_view line);
  // Where a number is found when individuals are numbered in order.
  enum class Numbered { kByText, kNextIndividual, kParent };
  void assign_person_number(std::string& out, std::string_view cross_reference, Numbered by);
  void open_event(EventContext context, std::string_view word);
  void write_current(Location at);
  void start_next_record();

  FamilyDataFile& data_file_;
  ConversionProgress& progress_;
  std::int64_t expected_ = 0;
  RecordValues values_;
  std::string date_room_;
  NoteRecords* notes_ = nullptr;
  PersonNumbers* numbers_ = nullptr;
  EventContext event_context_ = EventContext::kNone;
  // The contexts opened in this record: one per kind of event.
  std::array<bool, 6> opened_{};
  bool named_ = false;  // the first "1 NAME" line gives the name
  bool continuing_note_ = false;
  std::string_view trimmed_end_;
  std::string note_end_blanks_;  // after the note's last line, for a CONC line
  bool individual_ = false;
  bool family_ = false;
  // For the line being scanned.
  bool opening_individual_ = false;
  std::size_t parent_line_ = PersonNumbers::kNoLine;
};

}  // namespace lum
