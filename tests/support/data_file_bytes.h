#pragma once

#include <string>
#include <vector>

#include "datafile/record.h"

namespace lum::testing {

// The event records of a family data file's bytes, each as 256 bytes (a last
// partial record left out).
inline std::vector<std::string> event_records(const std::string& bytes) {
  std::vector<std::string> records;
  for (std::size_t at = kRecordLength; at + kRecordLength <= bytes.size(); at += kRecordLength) {
    records.push_back(bytes.substr(at, kRecordLength));
  }
  return records;
}

// A field of a record, at its full width.
inline std::string field(const std::string& record, Field f) { return record.substr(f.offset, f.width); }

}  // namespace lum::testing
