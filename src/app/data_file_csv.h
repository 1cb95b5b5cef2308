#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "datafile/record.h"
#include "platform/text_encoding.h"

// A family data file as CSV (RFC 4180): the event record's field names as
// the header row, then one row per event record, every line ended by CR LF.

namespace lum {

// A value without its trailing blanks; with an apostrophe in front where it
// begins with "=", "+", "-", "@", a tab or a CR, which a spreadsheet would
// take for a formula; in double quotes (a quote doubled) where it holds a
// comma, a double quote, a CR or an LF.
void append_csv_value(std::string& row, std::string_view value);
// The same written at `out`, which has room for twice the value's bytes
// and 3 more; where it ends.
char* write_csv_value(char* out, std::string_view value);

// The header row and an event record's row, each with its CR LF. Each value
// is read in `read_as` and written as UTF-8 where that is set, and as it is
// otherwise.
std::string csv_header_row();
void append_csv_row(std::string& text, const Record& record, std::optional<TextEncoding> read_as = std::nullopt);

// An event record's values as the row writes them (before the guard and the
// quotes), each handed to `take` on its own.
template <typename Take>
void for_each_csv_value(const Record& record, Take take) {
  for (const NamedField& field : kEventLayout) {
    std::string_view value = record.get(field.field);
    const std::size_t end = value.find_last_not_of(' ');
    take(end == std::string_view::npos ? std::string_view{} : value.substr(0, end + 1));
  }
}

}  // namespace lum
