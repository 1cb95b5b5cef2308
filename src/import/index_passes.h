#pragma once

#include <cstdint>
#include <string>

#include "import/name_index.h"
#include "import/import_state.h"
#include "import/note_records.h"

namespace lum {

// Pass 1: with the GEDCOM file open as file 1 from its first line, writes
// NAME.TMP (and keeps its lines in `names`), tells the count of names and
// gives the number of lines that announce an event record; collects the
// texts of the note records into `notes`. Ends with every file closed.
// Cancelled: NAME.TMP is deleted, then JobCancelled is thrown.
std::int64_t build_name_index(ImportState& state, NameIndex& names, NoteRecords& notes);

// Pass 2: writes FAM.TMP, each husband and wife found in `names`, and
// tells the count of families. Ends with every file closed. Cancelled:
// FAM.TMP is deleted (NAME.TMP kept), then JobCancelled is thrown.
void build_family_index(ImportState& state, NameIndex& names, const std::string& gedcom_file);

}  // namespace lum
