#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/conversion_progress.h"
#include "common/job_result.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/program_error.h"
#include "platform/text_encoding.h"

// The linked export: a family data file becomes a GEDCOM file with one
// individual per person and the families that join them, children linked to
// their parents, so that a genealogy program shows the family tree rather
// than one stranger per event. It knows no screen: whoever runs it hands it
// the names, the files and a listener, and gets its counts or its error, as
// the other conversions give them.

namespace lum {

struct LinkedExportOptions {
  // The character set of a data file whose text is not UTF-8; code page
  // 437, the PC character set of the format, when none is given.
  std::optional<TextEncoding> encoding;
};

struct LinkedExportCounts {
  std::int64_t records = 0;  // event records, RecordCount
  std::int64_t individuals = 0;
  std::int64_t families = 0;
  std::int64_t child_links = 0;
};

// How the export ended, as every job's step ends (kRefused: not a family
// data file, `refusal` says why; kFolderBusy: another program converts in
// the GEDCOM file's folder; either way nothing was written), with its counts
// and, when done, a warning about the data file (a size that is no whole
// number of records), else empty.
struct LinkedExportResult : JobResult {
  LinkedExportCounts counts;
  std::string warning;
};

// Reads the data file (twice at most) through `files` and writes the GEDCOM
// file. The output is written as every output is: under a temporary name,
// given its name only once complete (an existing file then kept as its
// backup, NAME~). After a cancellation or a failure nothing of the output is
// left and the earlier file keeps its name; the data file is never changed.
// The listener is asked before every record and person whether to stop
// (the export then removes what it wrote of the GEDCOM file) and is told of
// both reads (ConversionProgress::records_read).
LinkedExportResult run_linked_export(std::string_view data_file, std::string_view gedcom_file,
                                     const LinkedExportOptions& options, FileSystem& files, Clock& clock,
                                     ConversionProgress& progress);

}  // namespace lum
