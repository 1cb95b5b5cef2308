#include "import/index_passes.h"

#include <string_view>

#include "common/error_stage.h"
#include "common/job_result.h"
#include "common/locations.h"
#include "common/temporary_files.h"
#include "import/gedcom_text.h"

namespace lum {
namespace {

// File numbers of the two passes.
constexpr int kNameIndexOut = 2;
constexpr int kNameIndexIn = 1;
constexpr int kGedcomPass2 = 2;
constexpr int kFamilyIndexOut = 3;

// Every tag this pass tests for at a line's start is of level 0 or 1: the
// other lines (most of them) skip those tests.
bool begins_at_level_0_or_1(std::string_view line) {
  return line.size() >= 2 && (line[0] == '0' || line[0] == '1') && line[1] == ' ';
}

bool announces_person_event(std::string_view line) {
  return begins_with_tag(line, "1 BIRT") || begins_with_tag(line, "1 CHR") || begins_with_tag(line, "1 DEAT") ||
         begins_with_tag(line, "1 BURI");
}

// Where pass 3's individual records begin and end (a line ending "@ INDI" to
// the next line that ends "@ INDI" or "@ FAM" or begins "0 "), and whether
// each mentions an event: one that does not gives its PERSON record.
class IndividualRecords {
 public:
  // Any line; true when it closed a record without events.
  bool closes_one_without_events(std::string_view line, bool individual, bool family) {
    if (!individual && !family && !begins_with(line, "0 ")) return false;
    const bool without_events = open_ && !has_event_;
    open_ = individual;
    has_event_ = false;
    return without_events;
  }
  // A line that announces an event of an individual.
  void note_event() { has_event_ = open_; }

 private:
  bool open_ = false;
  bool has_event_ = false;
};

// FAM.TMP as pass 2 writes it, its lines counted.
struct FamilyIndexOut {
  FileTable& files;
  OutputHandle file;
  std::size_t lines = 0;
  void write(std::string_view line, Location at) {
    files.write_line(file, line, at);
    ++lines;
  }
};

// Writes the parent entry of `sought` when the NameIndex holds it.
void name_lookup(FamilyIndexOut& out, NameIndex& names, GedcomFindings& findings, std::string_view sought,
                 std::string_view prefix, std::string& entry) {
  NameIndex::Found found = names.lookup(sought, findings.spouses);
  if (!found.found) return;
  entry.assign(prefix);
  entry.append(found.name);
  out.write(entry, loc::kNameLookupWriteEntry);
  findings.numbers.parent_found(out.lines, found.line);
  out.write(sought, loc::kNameLookupWriteXref);
}

}  // namespace

namespace {

void read_name_index(ImportState& state, NameIndex& names, GedcomFindings& findings) {
  FileTable& files = state.files;
  ConversionProgress& progress = state.progress;
  state.stage = stage::kImportNameIndex;
  // Created anew, never written through whatever was left at the name.
  files.remove_if_present(state.index_file(kNameIndexFile), loc::kNameIndexRemoveOld);
  const OutputHandle name_index =
      files.open_output(kNameIndexOut, state.index_file(kNameIndexFile), loc::kNameIndexCreate);
  progress.name_index_started();
  std::int64_t expected_records = 0;
  std::int64_t names_found = 0;
  NoteRecords& notes = findings.notes;
  PersonNumbers& numbers = findings.numbers;

  IndividualRecords individuals;
  GedcomLineReader gedcom(files, state.gedcom.value(), findings.decoding);
  for (bool more = true; more;) {
    if (progress.cancel_requested()) {
      files.discard(name_index);
      files.remove(state.index_file(kNameIndexFile), loc::kNameIndexEscDelete);
      throw JobCancelled{};
    }
    std::string_view line = gedcom.next(loc::kNameIndexReadGedcom);
    if (findings.decoding.abandoned()) break;  // to begin again in the header's set
    const bool individual = ends_with(line, "@ INDI");
    const bool family = ends_with(line, "@ FAM");
    if (individuals.closes_one_without_events(line, individual, family)) ++expected_records;
    if (family) ++expected_records;
    if (individual) {
      std::string_view xref = cut_between(line, 2, 5);
      files.write_line(name_index, xref, loc::kNameIndexWriteXref);
      names.add_line(xref);
      // The trailer, even ending so, opens no individual's record in pass 3.
      if (!begins_with(line, "0 TRLR")) numbers.note(xref, names.line_count() - 1);
      if (!begins_with(line, "0 ") || begins_with(line, "0 TRLR")) numbers.note_line_looked_up_by_text();
    }
    if (!begins_at_level_0_or_1(line)) {
      // Only the tests of a line's end can hold, and those of pass 3's
      // parents' numbers; for the account, a record's header of another
      // level, or a level with leading zeros.
      if (begins_with(line, "2 FNUM") || begins_with(line, "2 MNUM")) numbers.note_line_looked_up_by_text();
      if (findings.account_preview && !line.empty() && (line.back() == 'I' || line.back() == 'M' || line[0] == '0')) {
        findings.account_preview->scan(line);
      }
      continue;
    }
    notes.scan(line, gedcom.trimmed_end());
    if (findings.account_preview) findings.account_preview->scan(line);
    if (line[0] == '0') {
      if (begins_with(line, "0 TRLR")) more = false;
      continue;
    }
    // A level-1 line, tested only for the tags of its tag's first letter.
    switch (line.size() > 2 ? line[2] : '\0') {
      case 'H':
      case 'W':
        if (begins_with_tag(line, "1 HUSB") || begins_with_tag(line, "1 WIFE")) {
          findings.spouses.note(cut_after(line, 7));
        }
        break;
      case 'B':
      case 'C':
      case 'D':
        if (announces_person_event(line)) {
          ++expected_records;
          individuals.note_event();
        }
        break;
      case 'N':
        if (begins_with_tag(line, "1 NAME")) {
          files.write_line(name_index, line, loc::kNameIndexWriteName);
          names.add_line(line);
          ++names_found;
          state.counts.names = names_found;
          progress.names_found(names_found);
        }
        break;
      default: break;
    }
  }
  files.close_all(loc::kNameIndexClose);
  findings.expected_records = expected_records;
  if (findings.account_preview) findings.account_preview->finish();
}

}  // namespace

void build_name_index(ImportState& state, const std::string& gedcom_file, NameIndex& names, GedcomFindings& findings) {
  read_name_index(state, names, findings);
  while (findings.decoding.read_again()) {
    // Lines beyond ASCII were read in a character set other than the
    // file's: everything the pass made of them is made again.
    findings.decoding = findings.decoding.for_reading_again();
    const bool whole_notes = findings.notes.keeps_whole_texts();
    findings.notes = NoteRecords();
    if (whole_notes) findings.notes.keep_whole_texts();
    if (findings.account_preview) findings.account_preview = std::make_unique<AccountPreview>();
    findings.numbers = PersonNumbers();
    findings.spouses = LookupsAhead();
    findings.children = LookupsAhead();
    names = NameIndex();
    state.gedcom = state.files.open_input(state.gedcom.value().number(), gedcom_file, loc::kNameIndexReopenGedcom);
    read_name_index(state, names, findings);
  }
  findings.decoding = LineDecoding::found_by(findings.decoding);
}

void build_family_index(ImportState& state, NameIndex& names, const std::string& gedcom_file,
                        GedcomFindings& findings) {
  FileTable& files = state.files;
  ConversionProgress& progress = state.progress;
  files.open_input(kNameIndexIn, state.index_file(kNameIndexFile), loc::kFamilyIndexOpenNames);
  const InputHandle gedcom_in = files.open_input(kGedcomPass2, gedcom_file, loc::kFamilyIndexOpenGedcom);
  state.stage = stage::kImportFamilyIndex;
  files.remove_if_present(state.index_file(kFamilyIndexFile), loc::kFamilyIndexRemoveOld);
  const OutputHandle family_index =
      files.open_output(kFamilyIndexOut, state.index_file(kFamilyIndexFile), loc::kFamilyIndexCreate);
  progress.family_index_started();
  std::int64_t families_found = 0;

  PersonNumbers& numbers = findings.numbers;
  const bool collect_numbers = numbers.may_collide();
  GedcomLineReader gedcom(files, gedcom_in, findings.decoding);
  FamilyIndexOut out{files, family_index};
  std::string entry;
  for (bool more = true; more;) {
    if (progress.cancel_requested()) {
      files.discard(family_index);
      files.remove(state.index_file(kFamilyIndexFile), loc::kFamilyIndexEscDelete);
      throw JobCancelled{};
    }
    std::string_view line;
    if (!gedcom.next_unless(passed_over_by_family_index, loc::kFamilyIndexReadGedcom, line)) continue;
    if (begins_with(line, "0 TRLR")) more = false;
    if (collect_numbers && more && ends_with(line, "@ INDI")) numbers.collect(cut_between(line, 2, 5));
    if (ends_with(line, "@ FAM")) {
      // The line becomes the family's cross-reference, also for the tests below.
      line = cut_between(line, 2, 4);
      out.write(line, loc::kFamilyIndexWriteFamily);
      ++families_found;
      state.counts.families = families_found;
      progress.families_found(families_found);
    }
    if (begins_with_tag(line, "1 HUSB")) name_lookup(out, names, findings, cut_after(line, 7), "1 FATH ", entry);
    if (begins_with_tag(line, "1 WIFE")) name_lookup(out, names, findings, cut_after(line, 7), "1 MOTH ", entry);
    if (begins_with_tag(line, "1 FAMC")) findings.children.note(cut_after(line, 7));
  }
  out.write("0 TRLR", loc::kFamilyIndexWriteTrailer);
  files.close_all(loc::kFamilyIndexClose);
  numbers.finish_collecting(out.lines);
  findings.spouses = LookupsAhead();
}

}  // namespace lum
