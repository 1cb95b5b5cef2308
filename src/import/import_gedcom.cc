#include "import/import_gedcom.h"

#include <memory>
#include <optional>
#include <string>

#include "common/error_stage.h"
#include "common/locations.h"
#include "import/data_file_pass.h"
#include "import/index_passes.h"
#include "import/name_index.h"
#include "common/temporary_files.h"
#include "platform/interruption.h"
#include "shell/file_name_field.h"
#include "shell/folder_locks.h"

namespace lum {
namespace {

constexpr int kGedcomIn = 1;
constexpr int kTrialDataFile = 4;

class ImportGedcom : public Operation {
 public:
  explicit ImportGedcom(Session& session) : session_(session) {}

  void run(ResumePoint from) override {
    if (from != ResumePoint::kImportGedcomFilePrompt && from != ResumePoint::kImportDataFilePrompt) {
      show_title();
    }
    if (from != ResumePoint::kImportDataFilePrompt) ask_gedcom_file();
    ask_data_file();
    GedcomFindings findings;  // from the passes before for the passes after
    {
      // The NameIndex serves passes 1 and 2 only.
      NameIndex names;
      build_name_index(session_, gedcom_file_, names, findings);
      build_family_index(session_, names, gedcom_file_, findings);
    }
    assemble_records(session_, gedcom_file_, data_file_, findings);
  }

  std::string output_file_name() const override { return data_file_; }

 private:
  void show_title() {
    session_.screen.clear();
    session_.screen.set_colour(Screen::kYellow);
    session_.print_line_at(2, 25, "Convert GEDCOM file to LUM File");
  }

  void ask_gedcom_file() {
    Screen& screen = session_.screen;
    screen.locate(4, 1, CursorStyle::kEntry);
    screen.print("Enter GEDCOM file name: ");
    screen.print_line(std::string(56, ' '));
    screen.locate(4, 25, CursorStyle::kEntry);
    std::string typed = prompted_file_name(session_, ".ged");
    session_.error_stage = stage::kImportOpenGedcom;
    // Later passes open the file under the name it was found by.
    gedcom_file_ = session_.files.open_input(kGedcomIn, typed, loc::kImportOpenGedcom);
  }

  void ask_data_file() {
    Screen& screen = session_.screen;
    screen.locate(5, 1, CursorStyle::kEntry);
    screen.print("Enter name for LUM Data file: ");
    screen.locate(5, 31, CursorStyle::kEntry);
    screen.print(std::string(49, ' '));
    screen.locate(5, 31, CursorStyle::kEntry);
    std::string typed = prompted_file_name(session_, ".DAT");
    // From here on the conversion runs: a signal stops it as Esc does.
    if (!converting_) converting_.emplace();
    // The data file's folder, and the current one for NAME.TMP and FAM.TMP,
    // before any file changes; held until the import ends in any way (the
    // menu's reset drops them) or has deleted its index files.
    lock_output_folders(session_, {typed, kNameIndexFile}, loc::kImportLockFolder);
    // Proves the file can be made in its folder: its temporary file is made
    // and removed again. A file of that name stays as it is.
    session_.error_stage = stage::kImportDataFile;
    data_file_ = typed;
    session_.files.open_staged_output(kTrialDataFile, data_file_, loc::kImportTrialCreate);
    session_.files.close(kTrialDataFile, loc::kImportTrialClose);  // unpublished: removed
  }

  Session& session_;
  std::optional<DeferredInterrupts> converting_;
  std::string gedcom_file_;
  std::string data_file_;
};

}  // namespace

std::unique_ptr<Operation> make_import_gedcom(Session& session) {
  return std::make_unique<ImportGedcom>(session);
}

}  // namespace lum
