#include "import/import_gedcom.h"

#include <memory>
#include <optional>
#include <string>

#include "common/error_stage.h"
#include "common/locations.h"
#include "import/data_file_pass.h"
#include "import/index_passes.h"
#include "import/name_index.h"
#include "platform/interruption.h"
#include "shell/error_handler.h"
#include "shell/file_name_field.h"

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
    session_.error_stage = stage::kNone;  // a failure to lock is unrecoverable
    lock_folder();  // before any file of the folder changes
    // Proves the file can be made. A file of that name is kept as its
    // backup, and only once it is moved away is the name the output that a
    // disk-full cleanup deletes.
    session_.error_stage = stage::kImportDataFile;
    FileTable& files = session_.files;
    data_file_.clear();
    files.back_up(typed, loc::kImportTrialBackUp);
    data_file_ = typed;
    files.open_output(kTrialDataFile, data_file_, loc::kImportTrialCreate);
    files.close(kTrialDataFile, loc::kImportTrialClose);
    files.remove(data_file_, loc::kImportTrialDelete);
  }

  // NAME.TMP and FAM.TMP are the folder's: one import at a time may use
  // them. Taken before the first file is changed, held until the import
  // ends in any way (the menu's reset drops it) or has deleted them.
  void lock_folder() {
    if (session_.folder_lock) return;  // taken before a resumed prompt
    std::unique_ptr<FolderLock> lock;
    if (ErrorCode e = session_.files.file_system().lock_folder(lock)) {
      throw ProgramError{e, loc::kImportLockFolder};
    }
    if (!lock) {
      show_folder_in_use(session_);
      return_to_menu();
    }
    session_.folder_lock = std::move(lock);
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
