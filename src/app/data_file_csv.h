#pragma once

#include <string>
#include <string_view>

#include "datafile/record.h"

// A family data file as CSV (RFC 4180): the event record's field names as
// the header row, then one row per event record, every line ended by CR LF.

namespace lum {

// A value without its trailing blanks, in double quotes (a quote doubled)
// where it holds a comma, a double quote, a CR or an LF.
void append_csv_value(std::string& row, std::string_view value);

// The header row and an event record's row, each with its CR LF.
std::string csv_header_row();
void append_csv_row(std::string& text, const Record& record);

}  // namespace lum
