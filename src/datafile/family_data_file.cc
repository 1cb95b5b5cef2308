#include "datafile/family_data_file.h"

#include <limits>
#include <string>

#include "platform/number_text.h"

namespace lum {

std::string FamilyDataFile::open(std::string_view name, bool writable, Location at) {
  next_record_number_ = 1;
  current_.clear();
  return files_.open_records(number_, name, writable, at);
}

void FamilyDataFile::write_header(std::int64_t count, std::string_view title, Location at) {
  // The four fields cover all 256 bytes, so nothing of an earlier event remains; the header's text
  // then stays in the buffer until cleared or overwritten.
  current_.set(header_field::kSpare, "");
  current_.set(header_field::kRecordCount, number_text(count));
  current_.set(header_field::kReserved, "0");
  current_.set(header_field::kTitle, title);
  files_.write_record(number_, 1, current_.data(), at);
  // A later header write leaves the number where the events have brought it.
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
  // The bound is tested before each multiplication, so value * 10 + 9 cannot overflow; digits
  // beyond it are dropped.
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9' && value < kMax; ++i) {
    value = value * 10 + (field[i] - '0');
  }
  return negative ? -value : value;
}

std::string FamilyDataFile::refusal(std::string_view name, Location length_at, std::string& warning) {
  const std::uint64_t size = files_.byte_count(number_, length_at);
  if (size == RecordFile::kUnknownSize) return {};
  if (std::string problem = data_file_problem(current_, size); !problem.empty()) {
    return std::string(name) + ": " + problem;
  }
  if (std::string problem = partial_record_problem(size); !problem.empty())
    warning = std::string(name) + ": " + problem;
  return {};
}

std::string data_file_problem(const Record& header, std::uint64_t size) {
  if (size < kRecordLength) {
    return "not a family data file: it has " + std::to_string(size) + " bytes, less than one record of " +
           std::to_string(kRecordLength);
  }
  const std::string_view count = header.get(header_field::kRecordCount);
  const std::size_t digits = count.find_first_not_of(' ');
  const std::size_t after = digits == std::string_view::npos ? digits : count.find_first_not_of("0123456789", digits);
  const bool has_count =
      header.get(header_field::kSpare) == " " && digits != std::string_view::npos && after != digits &&
      (after == std::string_view::npos || count.find_first_not_of(' ', after) == std::string_view::npos);
  if (has_count) return {};
  return "not a family data file: its first record does not begin with a blank and a record count";
}

std::string partial_record_problem(std::uint64_t size) {
  // 600 bytes leave 88 over and are reported; a size of 0 passes.
  if (size % kRecordLength == 0) return {};
  return "its size, " + std::to_string(size) + " bytes, is not a whole number of " + std::to_string(kRecordLength) +
         "-byte records";
}

}  // namespace lum
