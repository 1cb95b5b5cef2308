#pragma once

#include <string>
#include <string_view>

#include "import/import_account.h"
#include "platform/file_table.h"

// The import's account as the command line tells it: one line after the
// summary, and the report's rows as CSV (RFC 4180, UTF-8, CR LF, the quoting
// and the formula guard of show).

namespace lum {

// "FILE: not held: events 1,481, …; cut to fit: names 414, …", naming only
// the kinds that occur; empty when the account is.
std::string account_summary_text(std::string_view file, const AccountCounts& counts);

// The header row, then one row per item as the import hands it over,
// written at once into the report's staged file.
class CsvAccountReport : public AccountRows {
 public:
  explicit CsvAccountReport(FileTable& files) : files_(files) {}
  void rows_start() override;
  void row(const AccountItem& item) override;

 private:
  FileTable& files_;
  std::string row_;  // reused from row to row
};

}  // namespace lum
