#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "datafile/record.h"
#include "export/character_set.h"
#include "export/gedcom_lines.h"
#include "platform/file_table.h"

namespace lum {

// The name of the data file's form (surname, comma, given names, filled with
// blanks to the field's width) in GEDCOM's form: the given names, then the
// surname between slashes. Written into `gedcom_name`, whose room is reused.
void to_gedcom_name(std::string_view name_field, std::string& gedcom_name);

// A date as both exports write it: as the data file stores it, a dual year's
// "/" included. A Hebrew date whose last word is no year, as older programs'
// data files hold it cut by its field ("@#DHEBREW@ 29 T"), goes out as a date
// phrase, "(@#DHEBREW@ 29 T)": readers refuse such a date, and with it the
// whole file. The phrase is formed in `room`; otherwise `date` comes back.
std::string_view date_for_export(std::string_view date, std::string& room);

// Puts a blank for every CR, LF and NUL byte of the record: written, they
// would end a GEDCOM line early and let a field's bytes stand as lines of
// their own (another individual, say). The writers then take them as the
// blanks they are written as, also where a field's first characters decide
// whether a line is written.
void blank_line_breaks(Record& record);

// True when every field that the writers take text from is valid UTF-8 on
// its own, and so is the spouse's name as cut out of Relatives. Every line
// the writers make of such a record is then valid UTF-8 too, since they
// take fields apart only at ASCII bytes (comma, slash, blanks) otherwise.
bool fields_written_are_utf8(const Record& record);

// Turns the current event record into GEDCOM individuals and families on
// the output file, and counts the individuals and families written. The
// record's Name may be changed in memory; nothing else is.
class GedcomWriter {
 public:
  GedcomWriter(FileTable& files, Record& record) : lines_(files), record_(record) {}

  // The file written, as the step that created it opened it.
  void write_into(OutputHandle file) { lines_.write_into(file); }

  // The numbers that the next individual and the next family receive.
  void start_numbers(std::int64_t individual, std::int64_t family);
  void next_individual_number();
  void next_family_number();
  std::int64_t individual_number() const { return individual_number_; }
  std::int64_t family_number() const { return family_number_; }
  const std::string& individual_number_text() const { return individual_number_text_; }
  const std::string& family_number_text() const { return family_number_text_; }

  // One individual for a birth, christening, death or burial record, with
  // the given event line ("1 BIRT " and the like). The caller advances the
  // individual number after it.
  void write_event_individual(std::string_view event_line);
  // The record's person, the spouse when one is named, and their family.
  // Advances the individual number after each individual; the caller
  // advances the family number.
  void write_marriage();

  // While a finder is given, the lines go to it instead of the file: the
  // character set is told by exactly what would be written. Null: the file.
  void send_lines_to(CharacterSetFinder* finder) { lines_.send_to(finder); }
  // How the lines go into the file from here on: as built, or read in a
  // legacy character set and written as UTF-8.
  void write_text_as(const DataFileText& text) { lines_.write_text_as(text); }
  // The header, written as the records' lines are.
  void write_header(const Date& today, CharacterSet character_set) { lines_.write_header(today, character_set); }

 private:
  void write_date_and_place();
  void write_notes();
  void write_record_person();
  void write_spouse();
  void write_individual_head(Location head_at, Location name_at);
  void write_family_link(Location at);
  void write_tagged(std::string_view tag, std::string_view value, Location at);
  void write_pointer(std::string_view head, std::string_view number_text, std::string_view tail, Location at);
  void to_gedcom_name() { lum::to_gedcom_name(record_.get(event_field::kName), gedcom_name_); }
  void set_husband() { husband_number_text_ = individual_number_text_; }
  void set_wife() { wife_number_text_ = individual_number_text_; }

  void emit(std::string_view line, Location at) { lines_.write(line, at); }

  GedcomLines lines_;
  Record& record_;

  std::int64_t individual_number_ = 1;
  std::int64_t family_number_ = 1;
  std::string individual_number_text_ = "1";
  std::string family_number_text_ = "1";

  std::string gedcom_name_;
  std::string husband_number_text_;
  std::string wife_number_text_;
  std::string spouse_text_;
  bool person_is_husband_ = false;  // of the marriage record being written
  std::string date_room_;
};

}  // namespace lum
