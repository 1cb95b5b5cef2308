#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "import/import_account.h"
#include "import/import_state.h"
#include "import/line_decoding.h"
#include "import/lookups_ahead.h"
#include "import/name_index.h"
#include "import/note_records.h"
#include "import/person_numbers.h"
#include "import/raw_line.h"

namespace lum {

// What the passes learn of the GEDCOM file for the passes after them.
struct GedcomFindings {
  // The character set its lines are read in: found by pass 1.
  LineDecoding decoding = LineDecoding::finding();
  // The number of lines that announce an event record (pass 1).
  std::int64_t expected_records = 0;
  // The texts of the note records (pass 1).
  NoteRecords notes;
  // Whether individuals are numbered in order (passes 1 and 2).
  PersonNumbers numbers;
  // The husbands and wives that pass 2 seeks (pass 1), the families that
  // pass 3 seeks for "1 FAMC" lines (pass 2: noted while the index's memory
  // is past its peak).
  LookupsAhead spouses;
  LookupsAhead children;
  // What the account of pass 3 needs to know beforehand (pass 1), where an
  // account is kept.
  std::unique_ptr<AccountPreview> account_preview;
};

// Pass 1: with the GEDCOM file open as file 1 from its first line, writes
// NAME.TMP (and keeps its lines in `names`), tells the count of names, and
// fills `findings`. When it has read a line beyond ASCII in a character set
// that the whole file then rules out, it starts again from the file's first
// line in the set found. Ends with every file closed. Cancelled: NAME.TMP
// is deleted, then JobCancelled is thrown.
void build_name_index(ImportState& state, const std::string& gedcom_file, NameIndex& names, GedcomFindings& findings);

// Pass 2: writes FAM.TMP, each husband and wife found in `names`, and
// tells the count of families. Ends with every file closed. Cancelled:
// FAM.TMP is deleted (NAME.TMP kept), then JobCancelled is thrown.
void build_family_index(ImportState& state, NameIndex& names, const std::string& gedcom_file, GedcomFindings& findings);

// True for a line that pass 2 can pass over unread: its tests look for a
// line that begins "0 TRLR", "1 HUSB", "1 WIFE" or "1 FAMC", or ends
// "@ FAM" or "@ INDI", and the line's bytes rule out all of them.
inline bool passed_over_by_family_index(RawLine line) {
  const char level = line.first_digit();
  if (level == '1') {
    const char initial = line.word_initial();
    if (initial == '\0' || initial == 'H' || initial == 'W' || initial == 'F') return false;
  } else if (level < '2') {  // level 0, or no digit
    return false;
  }
  return !line.may_end_as_record_header();
}

}  // namespace lum
