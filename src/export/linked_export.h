#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/program_error.h"
#include "platform/text_encoding.h"

// The linked export: a family data file becomes a GEDCOM file with one
// individual per person and the families that join them, children linked to
// their parents, so that a genealogy program shows the family tree rather
// than one stranger per event. It knows no screen: whoever runs it hands it
// the names, the files and a listener, and gets its counts or its error.

namespace lum {

struct LinkedExportOptions {
  // The character set of a data file whose text is not UTF-8; code page
  // 437, the PC character set of the format, when none is given.
  std::optional<TextEncoding> encoding;
};

// What the export tells while it runs, and its one question.
class LinkedExportProgress {
 public:
  virtual ~LinkedExportProgress() = default;
  // Asked before every record and person: true stops the export, which then
  // removes what it wrote of the GEDCOM file.
  virtual bool cancel_requested() { return false; }
  // Read 1 builds the tables of people and families; read 2 writes.
  virtual void records_read(int /*read*/, std::int64_t /*done*/, std::int64_t /*total*/) {}
};

struct LinkedExportCounts {
  std::int64_t records = 0;  // event records, RecordCount
  std::int64_t individuals = 0;
  std::int64_t families = 0;
  std::int64_t child_links = 0;
};

enum class LinkedExportEnd {
  kDone,
  kCancelled,
  kFailed,
  kRefused,  // not a family data file (see `message`); nothing was written
};

struct LinkedExportResult {
  LinkedExportEnd end = LinkedExportEnd::kDone;
  LinkedExportCounts counts;
  // For kFailed: the error, the file concerned as it was named (empty when
  // none is, as when memory ran out) and what was being done to it.
  ProgramError error{};
  std::string file;
  std::string action;
  // The system's words for the cause, where the file table had them.
  std::string reason;
  // For kRefused, what is wrong with the data file; when done, a warning
  // about it (a size that is no whole number of records), else empty.
  std::string message;
  bool done() const { return end == LinkedExportEnd::kDone; }
};

// Reads the data file (twice at most) through `files` and writes the GEDCOM
// file. The output is created as every output is: never over what is there,
// an existing file kept as its backup (NAME~). After a cancellation or a
// failure nothing of the output is left; the data file is never changed.
LinkedExportResult run_linked_export(std::string_view data_file, std::string_view gedcom_file,
                                     const LinkedExportOptions& options, FileSystem& files, Clock& clock,
                                     LinkedExportProgress& progress);

}  // namespace lum
