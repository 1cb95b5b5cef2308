#include "app/data_file_csv.h"

#include <array>
#include <cstring>

namespace lum {
namespace {

bool could_be_a_formula(std::string_view value) {
  if (value.empty()) return false;
  switch (value.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r': return true;
    default: return false;
  }
}

// The bytes that make a value quoted, looked up rather than searched for
// four times: a report writes a row for every item of a large file.
constexpr std::array<bool, 256> kQuoted = [] {
  std::array<bool, 256> quoted{};
  for (unsigned char c : std::string_view(",\"\r\n")) quoted[c] = true;
  return quoted;
}();

// The value guarded and quoted at `out`, which has room for twice its
// bytes and 3 more; where it ends.
char* write_guarded(char* out, std::string_view value) {
  const bool guarded = could_be_a_formula(value);
  std::size_t special = 0;
  while (special < value.size() && !kQuoted[static_cast<unsigned char>(value[special])]) ++special;
  auto copy = [&out](std::string_view text) {
    if (!text.empty()) std::memcpy(out, text.data(), text.size());
    out += text.size();
  };
  if (special == value.size()) {
    if (guarded) *out++ = '\'';
    copy(value);
    return out;
  }
  *out++ = '"';
  if (guarded) *out++ = '\'';
  // Each double quote doubled; the stretches between them copied whole.
  for (std::size_t quote; (quote = value.find('"')) != std::string_view::npos; value.remove_prefix(quote + 1)) {
    copy(value.substr(0, quote + 1));
    *out++ = '"';
  }
  copy(value);
  *out++ = '"';
  return out;
}

void append_guarded(std::string& row, std::string_view value) {
  const std::size_t at = row.size();
  row.resize(at + 2 * value.size() + 3);
  row.resize(static_cast<std::size_t>(write_guarded(row.data() + at, value) - row.data()));
}

}  // namespace

char* write_csv_value(char* out, std::string_view value) {
  std::size_t end = value.size();
  while (end > 0 && value[end - 1] == ' ') --end;
  return write_guarded(out, value.substr(0, end));
}

void append_csv_value(std::string& row, std::string_view value) {
  const std::size_t at = row.size();
  row.resize(at + 2 * value.size() + 3);
  row.resize(static_cast<std::size_t>(write_csv_value(row.data() + at, value) - row.data()));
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
