#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "datafile/record.h"
#include "platform/file_table.h"

namespace lum {

// The open family data file: record 1 is the header with the count of event
// records, then one event record per life event. Failures go to the caller's
// location like every file operation.
class FamilyDataFile {
 public:
  FamilyDataFile(FileTable& files, int file_number) : files_(files), number_(file_number) {}

  // Random access with 256-byte records; a missing file is created when
  // writable. Gives the name the file was opened under.
  std::string open(std::string_view name, bool writable, Location at);
  void clear_event_record() { current_.clear(); }
  // Writes record 1; the first write (with NextRecordNumber at 1) moves the
  // next record number on to 2.
  void write_header(std::int64_t count, std::string_view title, Location at);
  // Writes the current record as record NextRecordNumber, then clears it.
  void write_event_record(Location at);
  // The number in the header's RecordCount field.
  std::int64_t read_header(Location at);
  void read_event_record(std::int64_t n, Location at);
  void close(Location at);

  // Named by a script, after its header has been read: what refuses the
  // file, as its name and why (see data_file_problem), else empty; a size
  // that is no whole number of records is told in `warning` instead.
  std::string refusal(std::string_view name, Location length_at, std::string& warning);

  Record& current() { return current_; }
  const Record& current() const { return current_; }
  std::int64_t next_record_number() const { return next_record_number_; }

 private:
  FileTable& files_;
  int number_;
  Record current_;
  std::int64_t next_record_number_ = 1;
};

// The count as RecordCount holds it: digits after any leading blanks, a "-"
// making it negative, up to the first character that cannot go on; 0 when
// there is no number.
std::int64_t parse_record_count(std::string_view field);

// Where a script may name any file (a GEDCOM file, say): what tells that
// this one is not a family data file, from its size and its first record
// as read (zero bytes past the end). It is shorter than one record, or its
// first record does not begin with a blank followed by a count (blanks,
// digits, blanks) in the ten bytes of RecordCount. Empty when it is one.
std::string data_file_problem(const Record& header, std::uint64_t size);

// What is odd about a size that is not a whole number of records; empty
// when it is one.
std::string partial_record_problem(std::uint64_t size);

}  // namespace lum
