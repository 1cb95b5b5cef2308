#include "export/gedcom_lines.h"

#include <charconv>

#include "export/export_header.h"

namespace lum {

void GedcomLines::add_number(std::uint64_t number) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  line_.append(digits, end);
}

void GedcomLines::write_header(const Date& today, CharacterSet character_set) {
  write_export_header([&](std::string_view line, Location at) { write(line, at); }, today, character_set);
}

}  // namespace lum
