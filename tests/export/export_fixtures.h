#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/record.h"

namespace lum::testing {

// The fields of an event record that the export reads; the rest stay blank.
// Defaults are "" rather than {}: an empty view with no data would reach
// memcpy in Record::set as a null pointer.
struct EventFields {
  std::string_view name = "";
  std::string_view sex = "";
  std::string_view type = "";
  std::string_view date = "";
  std::string_view place = "";
  std::string_view relatives = "";
  std::string_view note = "";
  // Read by the linked export only.
  std::string_view person = "";
  std::string_view father = "";
  std::string_view mother = "";
};

inline Record event_record(const EventFields& f) {
  Record record;
  record.set(event_field::kName, f.name);
  record.set(event_field::kSex, f.sex);
  record.set(event_field::kEventType, f.type);
  record.set(event_field::kEventDate, f.date);
  record.set(event_field::kEventPlace, f.place);
  record.set(event_field::kRelatives, f.relatives);
  record.set(event_field::kNote, f.note);
  record.set(event_field::kPersonNumber, f.person);
  record.set(event_field::kFatherNumber, f.father);
  record.set(event_field::kMotherNumber, f.mother);
  return record;
}

// The bytes of a family data file: a header whose RecordCount field holds
// `count_field`, then the event records.
inline std::string data_file_bytes(std::string_view count_field, std::initializer_list<EventFields> events) {
  Record header;
  header.set(header_field::kRecordCount, count_field);
  header.set(header_field::kReserved, "0");
  header.set(header_field::kTitle, kCompleteTitle);
  std::string bytes(header.data(), kRecordLength);
  for (const EventFields& event : events) bytes.append(event_record(event).data(), kRecordLength);
  return bytes;
}

// A value at a field's full width.
inline std::string pad(std::string_view text, std::size_t width) {
  std::string padded(text);
  padded.resize(width, ' ');
  return padded;
}

// The lines of a text written with CR LF line ends.
inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start) + "<no line end>");
  return lines;
}

}  // namespace lum::testing
