#pragma once

#include <cstdint>
#include <string>

#include "import/import_state.h"
#include "import/note_records.h"

namespace lum {

// Pass 3: reads the GEDCOM file once more, collects each individual and
// family record with the parents FAM.TMP gives it and the texts of the note
// records its pointers name (collected by pass 1), has its event records
// written into the data file, then writes the final header and closes every
// file. The index files are the caller's to delete. Cancelled: every file is
// closed, the data file deleted (the index files kept), then JobCancelled
// is thrown.
void assemble_records(ImportState& state, const std::string& gedcom_file, const std::string& data_file,
                      std::int64_t expected_records, NoteRecords& notes);

}  // namespace lum
