#pragma once

#include <cstdint>
#include <string>

#include "import/import_state.h"
#include "import/index_passes.h"
#include "import/raw_line.h"

namespace lum {

// Pass 3: reads the GEDCOM file once more, collects each individual and
// family record with the parents FAM.TMP gives it, the texts of the note
// records its pointers name and the person numbers (what the passes before
// it found), has its event records written into the data file (staged under
// a temporary name), then writes the final header, gives the data file its
// name and closes every file (a failure after the naming is a warning).
// The index files are the caller's to delete. Cancelled: every file is
// closed, the data file's temporary file removed (the index files kept),
// then JobCancelled is thrown. Any other failure leaves the data file's
// temporary file open, for the discarding of the files to remove.
void assemble_records(ImportState& state, const std::string& gedcom_file, const std::string& data_file,
                      GedcomFindings& findings);

// True for a line that pass 3 can pass over unread: the collecting of
// records acts on lines that end "@ INDI" or "@ FAM", begin "0 " or
// "1 FAMC"; a record's scan on its level-1 lines and on those that begin
// "2 DATE", "2 PLAC", "2 FNUM", "2 MNUM" or "2 PEDI", and, while a note's
// text goes on, "2 CONC" and "2 CONT". Lines deeper than level 2, and level-2
// lines of any other initial, do nothing unless they end so.
inline bool passed_over_by_assembly(RawLine line, bool continuing_note) {
  const char level = line.first_digit();
  if (level == '2') {
    const char initial = line.word_initial();
    if (initial == '\0' || initial == 'D' || initial == 'P' || initial == 'F' || initial == 'M') return false;
    // A note's "2 CONC" and "2 CONT" lines, while a "1 NOTE" line's text goes on.
    if (initial == 'C' && continuing_note) return false;
  } else if (level < '3') {  // levels 0 and 1, or no digit
    return false;
  }
  return !line.may_end_as_record_header();
}

inline bool passed_over_by_assembly(RawLine line) { return passed_over_by_assembly(line, false); }

}  // namespace lum
