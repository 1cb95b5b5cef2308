#pragma once

#include <cstdint>
#include <string>

#include "import/import_state.h"
#include "import/index_passes.h"

namespace lum {

// Pass 3: reads the GEDCOM file once more, collects each individual and
// family record with the parents FAM.TMP gives it, the texts of the note
// records its pointers name and the person numbers (what the passes before
// it found), has its event records written into the data file (staged under
// a temporary name), then writes the final header, gives the data file its
// name and closes every file. The index files are the caller's to delete.
// Cancelled: every file is closed, the data file's temporary file removed
// (the index files kept), then JobCancelled is thrown. Any other failure
// leaves the data file open and marked to be kept (FileTable::keep_on_failure).
void assemble_records(ImportState& state, const std::string& gedcom_file, const std::string& data_file,
                      GedcomFindings& findings);

}  // namespace lum
