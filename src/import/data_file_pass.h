#pragma once

#include <cstdint>
#include <string>

#include "import/note_records.h"
#include "shell/session.h"

namespace lum {

// Pass 3: reads the GEDCOM file once more, collects each individual and
// family record with the parents FAM.TMP gives it and the texts of the note
// records its pointers name (collected by pass 1), has its event records
// written into the data file, then writes the final header, deletes both
// index files and reports success. Ends in ReturnToMenu.
[[noreturn]] void assemble_records(Session& session, const std::string& gedcom_file,
                                   const std::string& data_file, std::int64_t expected_records,
                                   NoteRecords& notes);

}  // namespace lum
