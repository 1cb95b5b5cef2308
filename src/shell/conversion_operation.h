#pragma once

#include <optional>

#include "common/job_result.h"
#include "platform/interruption.h"
#include "shell/error_handler.h"
#include "shell/operation.h"
#include "shell/screen_progress.h"
#include "shell/session.h"

namespace lum {

// What the menu's import and export share around their job: its progress on
// the screens, its results followed as the menu follows errors, the signals
// deferred once the conversion runs, and "Successful Completion".
template <typename Job>
class ConversionOperation : public Operation {
 public:
  JobResult clean_up_after_disk_full(Stage stage) override { return job_.clean_up_after_disk_full(stage); }

 protected:
  // The job is made from `arguments` and the screens' progress.
  template <typename... Arguments>
  explicit ConversionOperation(Session& session, Arguments&... arguments)
      : session_(session), progress_(session), job_(arguments..., progress_) {}

  void follow(const JobResult& result) { follow_job_result(session_, result, job_.stage()); }

  // From the last prompt on, a signal stops the conversion as Esc does.
  void conversion_runs() {
    if (!converting_) converting_.emplace();
  }

  // The conversion itself, then its message; a key returns to the menu.
  [[noreturn]] void convert_and_complete() {
    follow(job_.convert());
    session_.screen.set_colour(Screen::kYellow);
    session_.print_line_at(12, 29, "Successful Completion");
    session_.print_at(13, 22, "Press any key to return to Main Menu");
    session_.wait_for_key();
    return_to_menu();
  }

  Session& session_;
  ScreenProgress progress_;
  Job job_;

 private:
  std::optional<DeferredInterrupts> converting_;
};

}  // namespace lum
