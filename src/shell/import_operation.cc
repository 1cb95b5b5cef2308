#include "shell/import_operation.h"

#include <string>

#include "import/import_job.h"
#include "shell/conversion_operation.h"
#include "shell/file_name_field.h"

namespace lum {
namespace {

class ImportOperation : public ConversionOperation<ImportJob> {
 public:
  explicit ImportOperation(Session& session) : ConversionOperation(session, session.files) {}

  void run(ResumePoint from) override {
    // A start draws the title and asks both names; the GEDCOM resume point asks both under the
    // title already there; the data file resume point asks only the second.
    if (from != ResumePoint::kImportGedcomFilePrompt && from != ResumePoint::kImportDataFilePrompt) {
      show_title();
    }
    if (from != ResumePoint::kImportDataFilePrompt) ask_gedcom_file();
    ask_data_file();
    convert_and_complete();
  }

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
    std::string typed = file_name_field(session_) + std::string(kImportConversion.input.extension);
    follow(job_.open_input(typed));
  }

  void ask_data_file() {
    Screen& screen = session_.screen;
    screen.locate(5, 1, CursorStyle::kEntry);
    screen.print("Enter name for LUM Data file: ");
    screen.locate(5, 31, CursorStyle::kEntry);
    screen.print(std::string(49, ' '));
    screen.locate(5, 31, CursorStyle::kEntry);
    std::string typed = file_name_field(session_) + std::string(kImportConversion.output.extension);
    conversion_runs();
    follow(job_.prepare_outputs(typed));
  }
};

}  // namespace

std::unique_ptr<Operation> make_import_operation(Session& session) {
  return std::make_unique<ImportOperation>(session);
}

}  // namespace lum
