#include "import/data_file_pass.h"

#include <string_view>
#include <vector>

#include "common/error_stage.h"
#include "common/locations.h"
#include "common/temporary_files.h"
#include "datafile/family_data_file.h"
#include "import/event_record_builder.h"
#include "import/family_index.h"
#include "import/gedcom_text.h"
#include "import/record_assembler.h"
#include "shell/error_handler.h"
#include "shell/operation.h"

namespace lum {
namespace {

constexpr int kGedcomIn = 1;
constexpr int kFamilyIndexIn = 2;
constexpr int kDataFile = 3;

// FAM.TMP's lines go straight into the index, read in place.
void read_family_index(FileTable& files, FamilyIndex& families) {
  std::string_view line;
  while (!files.at_end(kFamilyIndexIn, loc::kAssemblyReadFamilyIndex)) {
    files.read_line(kFamilyIndexIn, line, loc::kAssemblyReadFamilyIndex);
    families.add_line(line);
  }
}

// The builder scans each line as it is stored; a record's lines are not kept.
class BuilderSink : public RecordSink {
 public:
  BuilderSink(EventRecordBuilder& builder, const FamilyDataFile& data, ConversionReport* report)
      : builder_(builder), data_(data), report_(report) {}
  void store(std::string_view line) override { builder_.scan_line(line); }
  void close_record() override {
    builder_.write_records();
    if (report_) report_->records_written(data_.next_record_number() - 2);
  }

 private:
  EventRecordBuilder& builder_;
  const FamilyDataFile& data_;
  ConversionReport* report_;
};

[[noreturn]] void finish(Session& session, FamilyDataFile& data) {
  FileTable& files = session.files;
  data.write_header(data.next_record_number() - 2, "PAF merge temporary file", loc::kAssemblyFinalHeader);
  files.publish(data.file_number(), loc::kAssemblyPublish);
  files.close_all(loc::kAssemblyClose);
  files.remove(kNameIndexFile, loc::kAssemblyDeleteNameIndex);
  files.remove(kFamilyIndexFile, loc::kAssemblyDeleteFamilyIndex);
  session.folder_lock.reset();  // the folder's index files are gone
  if (session.report) session.report->completed();
  session.screen.set_colour(Screen::kYellow);
  session.print_line_at(12, 29, "Successful Completion");
  session.print_at(13, 22, "Press any key to return to Main Menu");
  session.wait_for_key();
  return_to_menu();
}

}  // namespace

void assemble_records(Session& session, const std::string& gedcom_file, const std::string& data_file,
                      GedcomFindings& findings) {
  FileTable& files = session.files;
  files.open_input(kGedcomIn, gedcom_file, loc::kAssemblyOpenGedcom);
  files.open_input(kFamilyIndexIn, kFamilyIndexFile, loc::kAssemblyOpenFamilyIndex);
  FamilyIndex families(std::vector<std::string>{});
  read_family_index(files, families);

  session.error_stage = stage::kImportAssembly;
  FamilyDataFile data(files, kDataFile);
  // Written under a temporary name, which the data file takes only once
  // it is complete.
  std::string opened_as = data.open(data_file, true, loc::kAssemblyOpenDataFile);
  // An unrecoverable error leaves it under its name as far as it was written.
  files.keep_on_failure(kDataFile);
  data.write_header(1, "", loc::kAssemblyFirstHeader);
  data.clear_event_record();
  EventRecordBuilder builder(data, session.screen);
  builder.set_expected_record_count(findings.expected_records);
  builder.set_note_records(&findings.notes);
  builder.set_person_numbers(&findings.numbers);
  BuilderSink sink(builder, data, session.report);
  RecordAssembler records(families, sink);
  session.screen.set_colour(Screen::kYellow);
  session.print_at(9, 1, "Creating " + opened_as + " file");

  GedcomLineReader gedcom(files, kGedcomIn, findings.decoding);
  std::string_view line;
  while (!begins_with(line, "0 TRLR")) {
    if (session.esc_pressed()) {
      files.discard_all();  // the data file's temporary file with it
      return_to_menu();
    }
    line = gedcom.next(loc::kAssemblyReadGedcom);
    records.take(line);
  }
  finish(session, data);
}

}  // namespace lum
