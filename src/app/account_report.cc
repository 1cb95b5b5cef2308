#include "app/account_report.h"

#include <charconv>

#include "app/command_line.h"
#include "app/data_file_csv.h"
#include "common/locations.h"

namespace lum {

std::string account_summary_text(std::string_view file, const AccountCounts& counts) {
  if (counts.empty()) return {};
  static constexpr std::string_view kNotHeld[kNotHeldKinds] = {"events", "names", "notes",   "citations",
                                                               "media",  "links", "records", "other lines"};
  static constexpr std::string_view kCut[kCutFields] = {"names", "dates", "places", "notes"};
  auto group = [](std::string_view title, const auto& words, const auto& numbers) {
    std::string text;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      if (numbers[i] == 0) continue;
      text += text.empty() ? std::string(title) + ": " : std::string(", ");
      text += words[i];
      text += ' ';
      text += with_thousands(numbers[i]);
    }
    return text;
  };
  const std::string not_held = group("not held", kNotHeld, counts.not_held);
  const std::string cut = group("cut to fit", kCut, counts.cut);
  return std::string(file) + ": " + not_held + (not_held.empty() || cut.empty() ? "" : "; ") + cut;
}

void CsvAccountReport::rows_start() {
  files_.write_line(AccountRequest::kReportFile, "line,record,kind,tag,text,stored", loc::kAssemblyWriteReport);
}

void CsvAccountReport::row(const AccountItem& item) {
  const std::string_view values[] = {item.record, account_kind_word(item.kind), item.tag, item.text, item.stored};
  // The row made in its room at once, which is kept from row to row.
  constexpr std::size_t kLineRoom = 24;
  std::size_t room = kLineRoom;
  for (std::string_view value : values) room += 2 * value.size() + 4;
  row_.resize(room);
  char* const begin = row_.data();
  char* out = std::to_chars(begin, begin + kLineRoom, item.line).ptr;
  for (std::string_view value : values) {
    *out++ = ',';
    out = write_csv_value(out, value);
  }
  row_.resize(static_cast<std::size_t>(out - begin));
  files_.write_line(AccountRequest::kReportFile, row_, loc::kAssemblyWriteReport);
}

}  // namespace lum
