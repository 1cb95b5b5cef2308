#pragma once

#include <cstdint>
#include <string>

#include "import/index_passes.h"
#include "shell/session.h"

namespace lum {

// Pass 3: reads the GEDCOM file once more, collects each individual and
// family record with the parents FAM.TMP gives it, the texts of the note
// records its pointers name and the person numbers (what the passes before
// it found), has its event records written into the data file, then writes
// the final header, deletes both index files and reports success. Ends in
// ReturnToMenu.
[[noreturn]] void assemble_records(Session& session, const std::string& gedcom_file,
                                   const std::string& data_file, GedcomFindings& findings);

}  // namespace lum
