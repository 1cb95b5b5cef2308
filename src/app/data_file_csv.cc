/*
 * Builds CSV text from data file records, a header row and then one row per record. Both kinds of
 * row end in append_guarded, which quotes a value where needed and puts an apostrophe before one a
 * spreadsheet could take for a formula.
 */
#include "app/data_file_csv.h"

namespace lum {
namespace {

bool could_be_a_formula(std::string_view value) {
  return !value.empty() && std::string_view("=+-@\t\r").find(value.front()) != std::string_view::npos;
}

void append_guarded(std::string& row, std::string_view value) {
  const bool guarded = could_be_a_formula(value);
  if (value.find_first_of(",\"\r\n") == std::string_view::npos) {
    if (guarded) row.push_back('\'');
    row.append(value);
    return;
  }
  // The apostrophe goes inside the quotes and inner quotes are doubled: -5,"a" becomes
  // "'-5,""a""".
  row.push_back('"');
  if (guarded) row.push_back('\'');
  for (char c : value) {
    if (c == '"') row.push_back('"');
    row.push_back(c);
  }
  row.push_back('"');
}

}  // namespace

void append_csv_value(std::string& row, std::string_view value) {
  // A value of spaces alone becomes empty.
  const std::size_t end = value.find_last_not_of(' ');
  append_guarded(row, end == std::string_view::npos ? std::string_view{} : value.substr(0, end + 1));
}

std::string csv_header_row() {
  std::string row;
  for (const NamedField& field : kEventLayout) {
    if (!row.empty()) row.push_back(',');
    append_csv_value(row, field.name);
  }
  return row + "\r\n";
}

void append_csv_row(std::string& text, const Record& record, std::optional<TextEncoding> read_as) {
  // A flag, since `text` may already hold earlier rows.
  bool first = true;
  std::string decoded;
  for_each_csv_value(record, [&](std::string_view value) {
    if (!first) text.push_back(',');
    first = false;
    if (read_as && !value.empty()) {
      decoded.clear();
      append_as_utf8(value, *read_as, decoded);
      // Points into `decoded`, so it must be appended before the next value clears that buffer.
      value = decoded;
    }
    append_guarded(text, value);
  });
  text.append("\r\n");
}

}  // namespace lum
