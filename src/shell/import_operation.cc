#include "shell/import_operation.h"

#include <optional>
#include <string>

#include "import/import_job.h"
#include "platform/interruption.h"
#include "shell/error_handler.h"
#include "shell/file_name_field.h"
#include "shell/screen_progress.h"

namespace lum {
namespace {

class ImportOperation : public Operation {
 public:
  explicit ImportOperation(Session& session) : session_(session), progress_(session), job_(session.files, progress_) {}

  void run(ResumePoint from) override {
    if (from != ResumePoint::kImportGedcomFilePrompt && from != ResumePoint::kImportDataFilePrompt) {
      show_title();
    }
    if (from != ResumePoint::kImportDataFilePrompt) ask_gedcom_file();
    ask_data_file();
    follow(job_.convert());
    session_.screen.set_colour(Screen::kYellow);
    session_.print_line_at(12, 29, "Successful Completion");
    session_.print_at(13, 22, "Press any key to return to Main Menu");
    session_.wait_for_key();
    return_to_menu();
  }

  JobResult clean_up_after_disk_full(int stage) override { return job_.clean_up_after_disk_full(stage); }

 private:
  void follow(const JobResult& result) { follow_job_result(session_, result, job_.stage()); }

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
    std::string typed = file_name_field(session_) + ".ged";
    follow(job_.open_gedcom_file(typed));
  }

  void ask_data_file() {
    Screen& screen = session_.screen;
    screen.locate(5, 1, CursorStyle::kEntry);
    screen.print("Enter name for LUM Data file: ");
    screen.locate(5, 31, CursorStyle::kEntry);
    screen.print(std::string(49, ' '));
    screen.locate(5, 31, CursorStyle::kEntry);
    std::string typed = file_name_field(session_) + ".DAT";
    // From here on the conversion runs: a signal stops it as Esc does.
    if (!converting_) converting_.emplace();
    follow(job_.prepare_data_file(typed));
  }

  Session& session_;
  ScreenProgress progress_;
  ImportJob job_;
  std::optional<DeferredInterrupts> converting_;
};

}  // namespace

std::unique_ptr<Operation> make_import_operation(Session& session) {
  return std::make_unique<ImportOperation>(session);
}

}  // namespace lum
