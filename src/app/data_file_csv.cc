#include "app/data_file_csv.h"

namespace lum {

void append_csv_value(std::string& row, std::string_view value) {
  std::size_t end = value.find_last_not_of(' ');
  value = end == std::string_view::npos ? std::string_view{} : value.substr(0, end + 1);
  if (value.find_first_of(",\"\r\n") == std::string_view::npos) {
    row.append(value);
    return;
  }
  row.push_back('"');
  for (char c : value) {
    if (c == '"') row.push_back('"');
    row.push_back(c);
  }
  row.push_back('"');
}

std::string csv_header_row() {
  std::string row;
  for (const NamedField& field : kEventLayout) {
    if (!row.empty()) row.push_back(',');
    append_csv_value(row, field.name);
  }
  return row + "\r\n";
}

void append_csv_row(std::string& text, const Record& record) {
  bool first = true;
  for (const NamedField& field : kEventLayout) {
    if (!first) text.push_back(',');
    first = false;
    append_csv_value(text, record.get(field.field));
  }
  text.append("\r\n");
}

}  // namespace lum
