#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lum {

// Which writer a test of the classification table runs.
enum class ExportWriter { kEventIndividual, kMarriage };

// The first (at most four) characters of a text as one number, the first
// character in the lowest byte: a prefix test becomes one masked compare,
// which matters as every record is tested eight times.
constexpr std::uint32_t leading_characters(std::string_view text) {
  std::uint32_t word = 0;
  for (std::size_t i = 0; i < text.size() && i < 4; ++i) {
    word |= static_cast<std::uint32_t>(static_cast<unsigned char>(text[i])) << (8 * i);
  }
  return word;
}

// One exact spelling that EventType must begin with.
struct Spelling {
  // Not explicit, so that the table lists its spellings as plain texts.
  constexpr Spelling(const char* text)
      : length(std::string_view(text).size()),
        word(leading_characters(text)),
        mask(length >= 4 ? 0xFFFFFFFFu : (1u << (8 * length)) - 1u) {}
  std::size_t length;  // 3 or 4
  std::uint32_t word;
  std::uint32_t mask;
};

// One test of the classification table: the first characters of EventType
// against three exact spellings (upper-case, capitalised, lower-case).
struct ClassificationTest {
  std::array<Spelling, 3> spellings;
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
  const std::uint32_t word = leading_characters(event_type);
  for (const Spelling& spelling : test.spellings) {
    if (event_type.size() >= spelling.length && (word & spelling.mask) == spelling.word) return true;
  }
  return false;
}

}  // namespace lum
