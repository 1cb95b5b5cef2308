// The import's account on arbitrary bytes as the GEDCOM file, kept both
// ways: with rows (ImportAccount, what --report writes) and as counts alone
// (AccountTally, the summary line).
//
// Invariants: both imports end alike; when they complete, the tally's counts
// are the rows' counts kind by kind, and every row's line lies within the
// file's lines.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_driver.h"
#include "import/import_job.h"
#include "support/progress_recorder.h"

namespace {

using lum::fuzz::broken;

struct RowCounts : lum::AccountRows {
  lum::AccountCounts counts;
  std::uint64_t last_line = 0;
  void rows_start() override {}
  void row(const lum::AccountItem& item) override {
    if (item.kind == lum::AccountKind::kCut) {
      ++counts.cut[static_cast<std::size_t>(item.field)];
    } else {
      ++counts.not_held[static_cast<std::size_t>(item.kind)];
    }
    if (item.line > last_line) last_line = item.line;
  }
};

struct Run {
  lum::JobEnd end = lum::JobEnd::kDone;
  lum::AccountCounts counts;
};

Run import(const std::string& gedcom, lum::AccountRows* rows) {
  lum::testing::MemoryFileSystem fs;
  fs.set_file("in.ged", gedcom);
  lum::FileTable files{fs};
  files.use_system_paths();
  lum::testing::ProgressRecorder progress;
  lum::ImportJob job{files, progress};
  job.keep_account(rows, "");
  lum::JobResult r = job.open_gedcom_file("in.ged");
  if (r.done()) r = job.prepare_data_file("out.DAT");
  if (r.done()) r = job.convert();
  return Run{r.end, job.account_counts()};
}

std::string text_of(const lum::AccountCounts& counts) {
  std::string text;
  for (const std::int64_t n : counts.not_held) text += std::to_string(n) + " ";
  text += "/";
  for (const std::int64_t n : counts.cut) text += " " + std::to_string(n);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(bytes), size);
  RowCounts heard;
  const Run with_rows = import(input, &heard);
  const Run counted = import(input, nullptr);
  if (with_rows.end != counted.end) broken("the imports with and without rows ended differently");
  if (with_rows.end != lum::JobEnd::kDone) return 0;
  if (heard.counts.not_held != with_rows.counts.not_held || heard.counts.cut != with_rows.counts.cut) {
    broken("the rows are not what their counts say", text_of(heard.counts) + " | " + text_of(with_rows.counts));
  }
  if (counted.counts.not_held != with_rows.counts.not_held || counted.counts.cut != with_rows.counts.cut) {
    broken("the tally's counts are not the rows'", text_of(counted.counts) + " | " + text_of(with_rows.counts));
  }
  std::uint64_t lines = 1;
  for (const char c : input) lines += c == '\n' || c == '\r' ? 1 : 0;
  if (heard.last_line > lines) broken("a row's line lies beyond the file's lines");
  return 0;
}
