#pragma once

#include <array>
#include <string_view>

namespace lum {

// Which writer a test of the classification table runs.
enum class ExportWriter { kEventIndividual, kMarriage };

// One test of the classification table: the first characters of EventType
// against three exact spellings (upper-case, capitalised, lower-case).
struct ClassificationTest {
  std::array<std::string_view, 3> spellings;
  ExportWriter writer;
  std::string_view event_line;  // for kEventIndividual
};

// In the order the tests are made. Every test is made on its own; the
// prefixes differ in their first three characters, so at most one matches.
inline constexpr std::array<ClassificationTest, 8> kClassificationTests = {{
    {{"BIR", "Bir", "bir"}, ExportWriter::kEventIndividual, "1 BIRT "},
    {{"BORN", "Born", "born"}, ExportWriter::kEventIndividual, "1 BIRT "},
    {{"CHR", "Chr", "chr"}, ExportWriter::kEventIndividual, "1 CHR "},
    {{"BLE", "Ble", "ble"}, ExportWriter::kEventIndividual, "1 CHR "},
    {{"DEA", "Dea", "dea"}, ExportWriter::kEventIndividual, "1 DEAT "},
    {{"DIE", "Die", "die"}, ExportWriter::kEventIndividual, "1 DEAT "},
    {{"BUR", "Bur", "bur"}, ExportWriter::kEventIndividual, "1 BURI "},
    {{"MAR", "Mar", "mar"}, ExportWriter::kMarriage, ""},
}};

// True when EventType begins with one of the test's spellings, exactly.
constexpr bool matches(const ClassificationTest& test, std::string_view event_type) {
  for (std::string_view spelling : test.spellings) {
    if (event_type.substr(0, spelling.size()) == spelling) return true;
  }
  return false;
}

}  // namespace lum
