#include "datafile/family_data_file.h"

#include <limits>

#include "platform/number_text.h"

namespace lum {

std::string FamilyDataFile::open(std::string_view name, bool writable, Location at) {
  next_record_number_ = 1;
  current_.clear();
  return files_.open_records(number_, name, writable, at);
}

void FamilyDataFile::write_header(std::int64_t count, std::string_view title, Location at) {
  current_.set(header_field::kSpare, "");
  current_.set(header_field::kRecordCount, number_text(count));
  current_.set(header_field::kReserved, "0");
  current_.set(header_field::kTitle, title);
  files_.write_record(number_, 1, current_.data(), at);
  if (next_record_number_ == 1) next_record_number_ = 2;
}

void FamilyDataFile::write_event_record(Location at) {
  files_.write_record(number_, next_record_number_, current_.data(), at);
  ++next_record_number_;
  current_.clear();
}

std::int64_t FamilyDataFile::read_header(Location at) {
  files_.read_record(number_, 1, current_.data(), at);
  return parse_record_count(current_.get(header_field::kRecordCount));
}

void FamilyDataFile::read_event_record(std::int64_t n, Location at) {
  files_.read_record(number_, n, current_.data(), at);
}

void FamilyDataFile::close(Location at) { files_.close(number_, at); }

std::int64_t parse_record_count(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  bool negative = i < field.size() && field[i] == '-';
  if (negative) ++i;
  std::int64_t value = 0;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max() / 10 - 9;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9' && value < kMax; ++i) {
    value = value * 10 + (field[i] - '0');
  }
  return negative ? -value : value;
}

}  // namespace lum
