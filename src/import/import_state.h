#pragma once

#include <optional>
#include <string>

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
  Stage stage = stage::kNone;
  JobCounts counts;
  // Where NAME.TMP and FAM.TMP stand: "" for the current folder (the
  // menu's), else a folder of the import's own.
  std::string index_folder;

  // The index file's name in that folder: kNameIndexFile or kFamilyIndexFile.
  std::string index_file(const char* name) const {
    return index_folder.empty() ? std::string(name) : index_folder + "/" + name;
  }
  AccountRequest account;
  // The GEDCOM file as the job's first step opened it: pass 1 reads it
  // there, handed over rather than found by its number.
  std::optional<InputHandle> gedcom = std::nullopt;
};

}  // namespace lum
