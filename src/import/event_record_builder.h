#pragma once

#include <cstdint>
#include <string_view>

#include "datafile/family_data_file.h"
#include "platform/screen.h"

namespace lum {

// Turns one collected GEDCOM record (an individual or a family) into event
// records of the family data file. The lines are scanned one by one as they
// are stored, so a record of any length costs no memory; when the record
// closes, write_records() writes its events, shows the running count and
// starts the next record empty.
class EventRecordBuilder {
 public:
  EventRecordBuilder(FamilyDataFile& data_file, Screen& screen)
      : data_file_(data_file), screen_(screen) {}

  // The count of expected records shown in the progress line.
  void set_expected_record_count(std::int64_t count) { expected_ = count; }

  // One line of the current record, in the order the lines are stored.
  void scan_line(std::string_view line);

  // The record has closed: one event record per event it mentions (a family
  // always gives its marriage record), the progress line after each, then
  // every value empty for the next record.
  void write_records();

 private:
  FamilyDataFile& data_file_;
  Screen& screen_;
  std::int64_t expected_ = 0;
};

}  // namespace lum
