#pragma once

#include <cstdint>
#include <string>

#include "import/name_index.h"
#include "import/note_records.h"
#include "shell/session.h"

namespace lum {

// Pass 1: with the GEDCOM file open as file 1 from its first line, writes
// NAME.TMP (and keeps its lines in `names`), counts the names on row 7 and
// gives the number of lines that announce an event record; collects the
// texts of the note records into `notes`. Ends with every file closed.
std::int64_t build_name_index(Session& session, NameIndex& names, NoteRecords& notes);

// Pass 2: writes FAM.TMP, each husband and wife found in `names`, and
// counts the families on row 8. Ends with every file closed.
void build_family_index(Session& session, NameIndex& names, const std::string& gedcom_file);

}  // namespace lum
