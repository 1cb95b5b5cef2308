#include "shell/export_operation.h"

#include <optional>
#include <string>

#include "export/export_job.h"
#include "platform/interruption.h"
#include "shell/error_handler.h"
#include "shell/file_name_field.h"
#include "shell/screen_progress.h"

namespace lum {
namespace {

class ExportOperation : public Operation {
 public:
  explicit ExportOperation(Session& session)
      : session_(session), progress_(session), job_(session.files, session.clock, progress_) {}

  void run(ResumePoint from) override {
    switch (from) {
      case ResumePoint::kExportGedcomFilePrompt:
        break;
      case ResumePoint::kExportDataFilePrompt:
        ask_for_data_file();
        break;
      default:
        draw_title();
        ask_for_data_file();
        break;
    }
    ask_for_gedcom_file();
    follow(job_.convert());
    session_.print_line_at(12, 29, "Successful Completion");
    session_.print_at(13, 22, "Press any key to return to Main Menu");
    session_.wait_for_key();
    return_to_menu();
  }

  JobResult clean_up_after_disk_full(int stage) override { return job_.clean_up_after_disk_full(stage); }

 private:
  void follow(const JobResult& result) { follow_job_result(session_, result, job_.stage()); }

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
    std::string typed = file_name_field(session_) + ".DAT";
    follow(job_.open_data_file(typed));
  }

  // The resume point ExportGedcomFilePrompt; the data file is open.
  void ask_for_gedcom_file() {
    Screen& screen = session_.screen;
    screen.locate(5, 1, CursorStyle::kEntry);
    screen.print("Enter name for GEDCOM file: ");
    screen.locate(5, 29);
    screen.print(std::string(51, ' '));
    screen.locate(5, 29, CursorStyle::kEntry);
    std::string typed = file_name_field(session_) + ".GED";
    // From here on the conversion runs: a signal stops it as Esc does.
    if (!converting_) converting_.emplace();
    follow(job_.create_gedcom_file(typed));
  }

  Session& session_;
  ScreenProgress progress_;
  ExportJob job_;
  std::optional<DeferredInterrupts> converting_;
};

}  // namespace

std::unique_ptr<Operation> make_export_operation(Session& session) {
  return std::make_unique<ExportOperation>(session);
}

}  // namespace lum
