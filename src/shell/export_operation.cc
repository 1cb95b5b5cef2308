#include "shell/export_operation.h"

#include <string>

#include "export/export_job.h"
#include "shell/conversion_operation.h"
#include "shell/file_name_field.h"

namespace lum {
namespace {

class ExportOperation : public ConversionOperation<ExportJob> {
 public:
  explicit ExportOperation(Session& session) : ConversionOperation(session, session.files, session.clock) {}

  void run(ResumePoint from) override {
    switch (from) {
      case ResumePoint::kExportGedcomFilePrompt: break;
      case ResumePoint::kExportDataFilePrompt: ask_for_data_file(); break;
      default:
        draw_title();
        ask_for_data_file();
        break;
    }
    ask_for_gedcom_file();
    convert_and_complete();
  }

 private:
  void draw_title() {
    session_.screen.clear();
    session_.print_line_at(2, 22, "Convert LUM Data file to GEDCOM file");
  }

  // The resume point ExportDataFilePrompt.
  void ask_for_data_file() {
    Screen& screen = session_.screen;
    screen.locate(4, 1, CursorStyle::kEntry);
    screen.print_line("Enter LUM Data file name: " + std::string(53, ' '));
    screen.locate(4, 27, CursorStyle::kEntry);
    std::string typed = file_name_field(session_) + std::string(kExportConversion.input.extension);
    follow(job_.open_input(typed));
  }

  // The resume point ExportGedcomFilePrompt; the data file is open.
  void ask_for_gedcom_file() {
    Screen& screen = session_.screen;
    screen.locate(5, 1, CursorStyle::kEntry);
    screen.print("Enter name for GEDCOM file: ");
    screen.locate(5, 29);
    screen.print(std::string(51, ' '));
    screen.locate(5, 29, CursorStyle::kEntry);
    std::string typed = file_name_field(session_) + std::string(kExportConversion.output.extension);
    conversion_runs();
    follow(job_.prepare_outputs(typed));
  }
};

}  // namespace

std::unique_ptr<Operation> make_export_operation(Session& session) {
  return std::make_unique<ExportOperation>(session);
}

}  // namespace lum
