/*
 * Feeds GEDCOM lines one by one to an EventRecordBuilder and has it write a record to the data
 * file whenever one closes. The family index is loaded whole first, because family headers and "1
 * FAMC" lines look up parents in it while the GEDCOM file is read once from front to back. The
 * flag in_record decides whether an ordinary line is stored. The work ends in return_to_menu(),
 * either on Esc or through finish().
 */
#include "import/record_assembly.h"

#include <string_view>
#include <vector>

#include "datafile/family_data_file.h"
#include "import/event_record_builder.h"
#include "import/family_index.h"
#include "import/gedcom_text.h"
#include "shell/error_handler.h"
#include "shell/locations.h"
#include "shell/operation.h"

namespace lum {
namespace {

constexpr int kGedcomIn = 1;
constexpr int kFamilyIndexIn = 2;
constexpr int kDataFile = 3;

// Keeps the lines in file order. The file itself stays open until finish() closes all files and
// deletes it.
std::vector<std::string> read_family_index(FileTable& files) {
  std::vector<std::string> lines;
  std::string line;
  while (!files.at_end(kFamilyIndexIn, loc::kAssemblyReadFamilyIndex)) {
    files.read_line(kFamilyIndexIn, line, loc::kAssemblyReadFamilyIndex);
    lines.push_back(line);
  }
  return lines;
}

// The record being collected. Its lines are not kept: each one goes to the
// builder as it is stored.
class RecordCollector {
 public:
  RecordCollector(EventRecordBuilder& builder, FamilyIndex& families)
      : builder_(builder), families_(families) {}

  bool in_record = false;

  void store(std::string_view line) { builder_.scan_line(line); }

  // Clearing the flag here keeps later lines out until the next individual or family header sets
  // it again.
  void build_event_records() {
    builder_.write_records();
    in_record = false;
  }

  // Appends the parents of the family `sought` as parent lines.
  void family_lookup(std::string_view sought) {
    FamilyIndex::Parents parents = families_.lookup(sought);
    // An entry without the expected tag stores nothing, so a number line never appears without its
    // parent line. The level 1 line goes first because the level 2 number belongs under it.
    if (begins_with(parents.father_entry, "1 F")) {
      store(parents.father_entry);
      store_reference("2 FNUM ", parents.father_xref);
    }
    if (begins_with(parents.mother_entry, "1 M")) {
      store(parents.mother_entry);
      store_reference("2 MNUM ", parents.mother_xref);
    }
  }

 private:
  void store_reference(std::string_view tag, std::string_view xref) {
    reference_.assign(tag);
    reference_.append(xref);
    store(reference_);
  }

  EventRecordBuilder& builder_;
  FamilyIndex& families_;
  std::string reference_;
};

// The header comes before close_all() because it needs the open data file, and the index files are
// deleted only once they are closed.
[[noreturn]] void finish(Session& session, FamilyDataFile& data) {
  FileTable& files = session.files;
  data.write_header(data.next_record_number() - 2, "PAF merge temporary file", loc::kAssemblyFinalHeader);
  files.close_all(loc::kAssemblyClose);
  files.remove(kNameIndexFile, loc::kAssemblyDeleteNameIndex);
  files.remove(kFamilyIndexFile, loc::kAssemblyDeleteFamilyIndex);
  session.screen.set_colour(Screen::kYellow);
  session.print_line_at(12, 29, "Successful Completion");
  session.print_at(13, 22, "Press any key to return to Main Menu");
  session.wait_for_key();
  return_to_menu();
}

}  // namespace

void assemble_records(Session& session, const std::string& gedcom_file, const std::string& data_file,
                      std::int64_t expected_records) {
  FileTable& files = session.files;
  files.open_input(kGedcomIn, gedcom_file, loc::kAssemblyOpenGedcom);
  files.open_input(kFamilyIndexIn, kFamilyIndexFile, loc::kAssemblyOpenFamilyIndex);
  FamilyIndex families(read_family_index(files));

  session.error_stage = stage::kImportAssembly;
  FamilyDataFile data(files, kDataFile);
  std::string opened_as = data.open(data_file, true, loc::kAssemblyOpenDataFile);
  // A provisional header: finish() writes the header again when the number of records is known.
  data.write_header(1, "", loc::kAssemblyFirstHeader);
  data.clear_event_record();
  EventRecordBuilder builder(data, session.screen);
  builder.set_expected_record_count(expected_records);
  RecordCollector record(builder, families);
  session.screen.set_colour(Screen::kYellow);
  session.print_at(9, 1, "Creating " + opened_as + " file");

  GedcomLineReader gedcom(files, kGedcomIn);
  std::string_view line;
  // Tests the line handled last, so the trailer itself still runs through the body and closes an
  // open record. On the first round the line is empty and the loop is entered.
  while (!begins_with(line, "0 TRLR")) {
    if (session.esc_pressed()) {
      files.discard_all();
      files.remove(data_file, loc::kAssemblyEscDelete);
      return_to_menu();
    }
    line = gedcom.next(loc::kAssemblyReadGedcom);
    const bool individual = ends_with(line, "@ INDI");
    const bool family = ends_with(line, "@ FAM");
    // A new header first writes out the record before it. With "0 @I1@ INDI", "1 SEX M", "0 @F1@
    // FAM", the third line writes the individual's record and then opens the family's.
    if ((individual || family) && record.in_record) record.build_event_records();
    if (individual) record.in_record = true;
    if (family) {
      record.in_record = true;
      record.store(line);
      record.family_lookup(cut_between(line, 2, 4));
    }
    // Any other level-0 line closes the record, so that the lines of a
    // source, note or repository are never collected into it.
    if (begins_with(line, "0 ") && !individual && !family && record.in_record) {
      record.build_event_records();
    }
    if (begins_with(line, "1 FAMC")) record.family_lookup(cut_after(line, 7));
    // A level-0 line that has just closed a record is not stored, as in_record is false by now;
    // the same holds for lines before the first header.
    if (record.in_record) record.store(line);
  }
  finish(session, data);
}

}  // namespace lum
