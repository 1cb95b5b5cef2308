#pragma once

#include "common/conversion_progress.h"
#include "common/error_stage.h"
#include "common/job_result.h"
#include "platform/file_table.h"

namespace lum {

// What the import's passes share: the file table, the listener and the
// file operation under way, and the counts so far.
struct ImportState {
  FileTable& files;
  ConversionProgress& progress;
  Stage stage = stage::kNone;
  JobCounts counts;
};

}  // namespace lum
