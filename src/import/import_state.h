#pragma once

#include "common/conversion_progress.h"
#include "common/error_stage.h"
#include "common/job_result.h"
#include "import/import_account.h"
#include "platform/file_table.h"

namespace lum {

// What the import's passes share: the file table, the listener and the
// file operation under way, the counts so far and the account asked for.
struct ImportState {
  FileTable& files;
  ConversionProgress& progress;
  int stage = stage::kNone;
  JobCounts counts;
  AccountRequest account;
};

}  // namespace lum
