#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "datafile/family_data_file.h"
#include "common/conversion_progress.h"
#include "import/note_records.h"

namespace lum {

// The values drawn from one record, numbered as the line scan numbers them.
namespace record_value {
inline constexpr int kNumber = 1;  // padded for an individual, bare for a family
inline constexpr int kName = 2;
inline constexpr int kSex = 3;
inline constexpr int kBirth = 4;  // then date and place: 5, 6
inline constexpr int kChristening = 7;  // 8, 9
inline constexpr int kDeath = 10;       // 11, 12
inline constexpr int kBurial = 13;      // 14, 15
inline constexpr int kMarriage = 16;    // 17, 18
inline constexpr int kMarriageDate = 17;
inline constexpr int kMarriagePlace = 18;
inline constexpr int kFather = 19;  // "F-" and the name, or the husband's name
inline constexpr int kFatherNumber = 20;
inline constexpr int kMother = 21;  // "M-" and the name, or the wife's name
inline constexpr int kMotherNumber = 22;
inline constexpr int kNote = 23;
inline constexpr int kCount = 23;
}  // namespace record_value

struct RecordValues {
  std::array<std::string, record_value::kCount + 1> values;  // [0] unused
  std::string& operator[](int n) { return values[static_cast<std::size_t>(n)]; }
  const std::string& operator[](int n) const { return values[static_cast<std::size_t>(n)]; }
};

// The four events of an individual, in the order their records are written.
enum class PersonEvent { kBirth, kChristening, kDeath, kBurial };

// The event whose "2 DATE" and "2 PLAC" lines the scan is reading: set by an
// event's level-1 line, closed by its place.
enum class EventContext { kNone, kBirth, kChristening, kDeath, kBurial, kMarriage };

// The name of a "1 NAME", "1 FATH" or "1 MOTH" line, surname first: the part
// after the first "/" without any "/", ", ", then the part before the first
// "/" (its trailing blank kept).
std::string reorder_name(std::string_view line);
// Zeros in front up to 6 characters; longer texts unchanged.
std::string pad_number(std::string_view text);
// The text before its first "/", or all of it.
std::string_view cut_date(std::string_view text);
// The number of a cross-reference cut from its line: one leading and one
// trailing "@" dropped where present, then the leading letters, so that @I12@,
// @IND12@ and @12@ all give 12.
std::string_view cross_reference_number(std::string_view cross_reference);

// Assign the current record's fields for one event from the record's values.
void fill_person_event(Record& record, const RecordValues& values, PersonEvent event);
void fill_marriage(Record& record, const RecordValues& values);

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

  // One line of the current record, in the order the lines are stored.
  void scan_line(std::string_view line);

  // The record has closed: one event record per event it mentions (a family
  // always gives its marriage record), the progress line after each, then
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
  void write_current(Location at);
  void start_next_record();

  FamilyDataFile& data_file_;
  ConversionProgress& progress_;
  std::int64_t expected_ = 0;
  RecordValues values_;
  NoteRecords* notes_ = nullptr;
  EventContext event_context_ = EventContext::kNone;
  bool individual_ = false;
  bool family_ = false;
};

}  // namespace lum
