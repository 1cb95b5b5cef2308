// The whole import on arbitrary bytes as the GEDCOM file.
//
// Invariants: the import ends either with "Successful Completion", a data
// file of 256 x (n + 1) bytes whose header counts n records and is complete,
// whose every byte is UTF-8 whatever the input's character set, and no
// index file left; or with the unrecoverable message for error 62 (a
// file without "0 TRLR") and the files of the pass it stopped in: NAME.TMP
// in pass 1, NAME.TMP and FAM.TMP in pass 2, both and the data file in
// pass 3. The GEDCOM file and an unrelated file are unchanged, and the menu
// is back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/family_data_file.h"
#include "datafile/record.h"
#include "fuzz_driver.h"
#include "platform/buffered_line_reader.h"
#include "platform/utf8.h"

namespace {

using lum::fuzz::broken;
using Names = std::vector<std::string>;

void check_data_file(const std::string& data, bool complete) {
  if (data.size() < lum::kRecordLength || data.size() % lum::kRecordLength != 0) {
    broken("the data file is not a whole number of records", std::to_string(data.size()));
  }
  if (!complete) return;
  lum::Record header;
  std::copy(data.data(), data.data() + lum::kRecordLength, header.data());
  std::int64_t count = lum::parse_record_count(header.get(lum::header_field::kRecordCount));
  if (count != static_cast<std::int64_t>(data.size() / lum::kRecordLength) - 1) {
    broken("the header's count is not the number of event records");
  }
  std::string_view title = header.get(lum::header_field::kTitle);
  if (title.substr(0, lum::kCompleteTitle.size()) != lum::kCompleteTitle) {
    broken("the header of a complete data file lacks its title");
  }
  if (!lum::valid_utf8(data)) broken("the data file holds text that is not UTF-8");
}

bool row_begins(const lum::fuzz::Outcome& outcome, int row, std::string_view text) {
  return std::string_view(outcome.rows_at_end[row]).substr(0, text.size()) == text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(bytes), size);
  const std::string unrelated = "not part of the import\r\n";
  lum::testing::MemoryFileSystem files;
  files.set_file("f.ged", input);
  files.set_file("keep.txt", unrelated);

  lum::fuzz::run_program_once(files, '1', "f", "o", [&](const lum::fuzz::Outcome& outcome) {
    if (files.file("f.ged") != input) broken("the GEDCOM file changed");
    if (files.file("keep.txt") != unrelated) broken("an unrelated file changed");
    if (outcome.disk_full || outcome.no_such_file) broken("a disk-full or no-such-file message");
    if (outcome.completed == outcome.unrecoverable) {
      broken("neither \"Successful Completion\" nor one unrecoverable error");
    }
    if (outcome.completed) {
      if (files.file_names() != Names{"f.ged", "keep.txt", "o.DAT"}) {
        broken("the files after a successful import are not the input and the data file");
      }
      check_data_file(files.file("o.DAT"), true);
      return;
    }
    // 14: a line longer than the reader hands out.
    const bool too_long =
        input.size() > lum::kMaxLineLength && outcome.error_row.substr(0, 25) == "Unrecoverable error # 14 ";
    if (outcome.error_row.substr(0, 25) != "Unrecoverable error # 62 " && !too_long) {
      broken("an unrecoverable error other than 62 (or 14 for a line over 1 MiB)", outcome.error_row);
    }
    if (row_begins(outcome, 9, "Creating ")) {
      if (files.file_names() != Names{"FAM.TMP", "NAME.TMP", "f.ged", "keep.txt", "o.DAT"}) {
        broken("pass 3 stopped without leaving both index files and the data file");
      }
      check_data_file(files.file("o.DAT"), false);
    } else if (row_begins(outcome, 8, "Finding Families")) {
      if (files.file_names() != Names{"FAM.TMP", "NAME.TMP", "f.ged", "keep.txt"}) {
        broken("pass 2 stopped without leaving just both index files");
      }
    } else if (files.file_names() != Names{"NAME.TMP", "f.ged", "keep.txt"}) {
      broken("pass 1 stopped without leaving just NAME.TMP");
    }
  });
  return 0;
}
