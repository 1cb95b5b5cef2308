// The whole export on arbitrary bytes as the family data file.
//
// Invariants: the export always ends with "Successful Completion" and the
// menu; the data file and an unrelated file are unchanged; the GEDCOM file
// begins with "0 HEAD" and ends with "0 TRLR", each line followed by CR LF;
// there is one FAM record per marriage record and one or two further
// individuals for it, one individual per other event record, numbered 1, 2,
// 3 ... in order; every line begins with a level number and a blank, each
// level at most one above the line before, whatever bytes the fields hold;
// the whole file is valid UTF-8, and the header's "1 CHAR" line says
// "ASCII" when every other line is ASCII, else "UTF-8"; a data file whose
// bytes are all valid UTF-8 is written as it is (its fields' text found
// unchanged in the file), any other is read in code page 437.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/family_data_file.h"
#include "datafile/record.h"
#include "export/gedcom_writers.h"
#include "fuzz_driver.h"
#include "platform/utf8.h"

namespace {

using lum::fuzz::broken;

enum class Kind { kNone, kIndividual, kMarriage };

// The classification table: the first three letters of EventType (four
// for "BORN") in three spellings each.
Kind kind_of(std::string_view type) {
  static const char* const kIndividual[] = {"BIR", "Bir", "bir", "BORN", "Born", "born", "CHR",
                                            "Chr", "chr", "BLE", "Ble",  "ble",  "DEA",  "Dea",
                                            "dea", "DIE", "Die", "die",  "BUR",  "Bur",  "bur"};
  for (const char* prefix : kIndividual) {
    if (type.substr(0, std::string_view(prefix).size()) == prefix) return Kind::kIndividual;
  }
  for (const char* prefix : {"MAR", "Mar", "mar"}) {
    if (type.substr(0, 3) == prefix) return Kind::kMarriage;
  }
  return Kind::kNone;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start != text.size()) broken("the GEDCOM file does not end with CR LF");
  return lines;
}

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

void check_records(const std::string& data, const std::vector<std::string>& lines) {
  lum::Record header;
  std::size_t header_bytes = std::min(data.size(), lum::kRecordLength);
  std::fill(header.data(), header.data() + lum::kRecordLength, '\0');
  std::copy(data.data(), data.data() + header_bytes, header.data());
  std::int64_t count = lum::parse_record_count(header.get(lum::header_field::kRecordCount));

  std::uint64_t individuals = 0, marriages = 0;
  const std::uint64_t in_file = data.size() / lum::kRecordLength;
  for (std::uint64_t n = 2; count > 0 && n <= in_file && n <= static_cast<std::uint64_t>(count) + 1; ++n) {
    lum::Record record;
    std::copy(data.data() + (n - 1) * lum::kRecordLength, data.data() + n * lum::kRecordLength, record.data());
    Kind kind = kind_of(record.get(lum::event_field::kEventType));
    if (kind == Kind::kIndividual) ++individuals;
    if (kind == Kind::kMarriage) ++marriages;
  }
  // A record cut short by the end of the file reads as zero bytes after its
  // last byte: its type may still be whole.
  if (count > 0 && data.size() % lum::kRecordLength != 0 && in_file + 1 <= static_cast<std::uint64_t>(count) + 1 &&
      in_file + 1 >= 2) {
    lum::Record record;
    std::fill(record.data(), record.data() + lum::kRecordLength, '\0');
    std::copy(data.data() + in_file * lum::kRecordLength, data.data() + data.size(), record.data());
    Kind kind = kind_of(record.get(lum::event_field::kEventType));
    if (kind == Kind::kIndividual) ++individuals;
    if (kind == Kind::kMarriage) ++marriages;
  }

  std::uint64_t indi_headers = 0, fam_headers = 0;
  for (const std::string& line : lines) {
    if (starts_with(line, "0 @I") && ends_with(line, "@ INDI")) {
      ++indi_headers;
      if (line != "0 @I" + std::to_string(indi_headers) + "@ INDI") broken("individual numbered out of order", line);
    }
    if (starts_with(line, "0 @F") && ends_with(line, "@ FAM")) {
      ++fam_headers;
      if (line != "0 @F" + std::to_string(fam_headers) + "@ FAM") broken("family numbered out of order", line);
    }
  }
  if (fam_headers != marriages) broken("not one family per marriage record");
  if (indi_headers < individuals + marriages || indi_headers > individuals + 2 * marriages) {
    broken("not one individual per event record and one or two per marriage");
  }
}

void check_levels(const std::vector<std::string>& lines) {
  int previous = -1;
  for (const std::string& line : lines) {
    if (line.size() < 2 || line[0] < '0' || line[0] > '9' || line[1] != ' ') {
      broken("a line without a level number", line);
    }
    int level = line[0] - '0';
    if (level > previous + 1) broken("a level more than one above the line before", line);
    previous = level;
  }
}

// Valid UTF-8 throughout; ASCII or UTF-8, told by the whole file but the
// line that names it.
void check_character_set(const std::string& out, const std::vector<std::string>& lines) {
  if (!lum::valid_utf8(out)) broken("the GEDCOM file is not UTF-8");
  std::string others;
  std::string named;
  for (const std::string& line : lines) {
    if (starts_with(line, "1 CHAR ")) {
      if (!named.empty()) broken("two CHAR lines");
      named = line.substr(7);
    } else {
      others += line;
      others += '\n';
    }
  }
  const std::string_view expected = lum::all_ascii(others) ? "ASCII" : "UTF-8";
  if (named != expected) broken("the header names another character set", named + " for " + std::string(expected));
}

// A data file whose records' written fields are all UTF-8 keeps its bytes:
// the first record's place, when it is written at all, is found as it is.
void check_kept_text(const std::string& data, const std::string& out) {
  if (data.size() < 2 * lum::kRecordLength) return;
  lum::Record header;
  std::copy(data.data(), data.data() + lum::kRecordLength, header.data());
  const std::int64_t count = lum::parse_record_count(header.get(lum::header_field::kRecordCount));
  if (count < 1) return;
  const std::uint64_t last = std::min<std::uint64_t>(static_cast<std::uint64_t>(count) + 1,
                                                     (data.size() + lum::kRecordLength - 1) / lum::kRecordLength);
  lum::Record first;
  for (std::uint64_t n = 2; n <= last; ++n) {
    lum::Record record;
    std::fill(record.data(), record.data() + lum::kRecordLength, '\0');
    const std::size_t at = (n - 1) * lum::kRecordLength;
    std::copy(data.data() + at, data.data() + std::min(data.size(), at + lum::kRecordLength), record.data());
    lum::blank_line_breaks(record);
    if (!lum::fields_written_are_utf8(record)) return;
    if (n == 2) first = record;
  }
  const std::string_view place = first.get(lum::event_field::kEventPlace);
  if (lum::all_ascii(place) || place[0] == ' ' || kind_of(first.get(lum::event_field::kEventType)) == Kind::kNone) {
    return;
  }
  if (out.find("2 PLAC " + std::string(place) + "\r\n") == std::string::npos) broken("a UTF-8 place was changed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string data(reinterpret_cast<const char*>(bytes), size);
  const std::string unrelated = "not part of the export\r\n";
  lum::testing::MemoryFileSystem files;
  files.set_file("d.DAT", data);
  files.set_file("keep.txt", unrelated);

  lum::fuzz::run_program_once(files, '2', "d", "g", [&](const lum::fuzz::Outcome& outcome) {
    if (!outcome.completed) broken("the export did not end with \"Successful Completion\"");
    if (outcome.unrecoverable || outcome.disk_full || outcome.no_such_file) broken("an error message");
    if (files.file("d.DAT") != data) broken("the data file changed");
    if (files.file("keep.txt") != unrelated) broken("an unrelated file changed");
    if (files.file_names() != std::vector<std::string>{"d.DAT", "g.GED", "keep.txt"}) {
      broken("files other than the GEDCOM file were made or removed");
    }
    const std::string& out = files.file("g.GED");
    std::vector<std::string> lines = split_lines(out);
    if (lines.empty() || lines.front() != "0 HEAD") broken("the GEDCOM file does not begin with 0 HEAD");
    if (lines.back() != "0 TRLR") broken("the GEDCOM file does not end with 0 TRLR");
    check_levels(lines);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
      if (lines[i] == "0 TRLR") broken("0 TRLR before the end");
    }
    check_records(data, lines);
    check_character_set(out, lines);
    check_kept_text(data, out);
  });
  return 0;
}
