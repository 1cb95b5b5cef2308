#include "shell/error_handler.h"

#include <string>

#include "common/locations.h"

namespace lum {
namespace {

// Where an error raised by a message's own key wait is shown: below every
// message.
constexpr int kSecondErrorRow = 18;

// The key wait under a message. Its flush of the open files can fail too:
// then the files are given up (what they still held is lost), that failure
// is shown under the message, which stays as it is, and the key is awaited
// again, with nothing left to flush. False when the files were given up.
// A signal stands for the key: what follows the key cleans up, and the
// program then ends as the signal ends it.
bool wait_under_message(Session& session) {
  try {
    session.wait_for_key_or_signal();
    return true;
  } catch (const ProgramError& failure) {
    session.files.discard_all();
    Screen& screen = session.screen;
    int row = screen.cursor_row();
    int column = screen.cursor_column();
    screen.locate(kSecondErrorRow, 20);
    screen.print("Unrecoverable error #");
    screen.print_number(failure.code.value);
    screen.print(" on line ");
    screen.print_number(failure.location.value);
    screen.line_end();
    screen.locate(row, column, CursorStyle::kWaiting);
    session.wait_for_key_or_signal();
    session.print_line_at(kSecondErrorRow, 20, std::string(50, ' '));
    return false;
  }
}

}  // namespace

RecoveryPlan plan_recovery(ErrorCode code, Stage error_stage) {
  const Recovery recovery = recovery_for(code, error_stage);
  if (recovery != Recovery::kNoSuchFile) return RecoveryPlan{recovery, ResumePoint::kStart};
  // The prompt of the file whose operation was under way.
  switch (error_stage) {
    case stage::kImportOpenGedcom: return RecoveryPlan{recovery, ResumePoint::kImportGedcomFilePrompt};
    case stage::kExportOpenDataFile: return RecoveryPlan{recovery, ResumePoint::kExportDataFilePrompt};
    case stage::kExportWriteGedcom: return RecoveryPlan{recovery, ResumePoint::kExportGedcomFilePrompt};
    default: return RecoveryPlan{recovery, ResumePoint::kImportDataFilePrompt};
  }
}

ResumePoint handle_error(Session& session, Operation* operation, const ProgramError& error) {
  const Stage failed_stage = session.error_stage;
  RecoveryPlan plan = plan_recovery(error.code, failed_stage);
  switch (plan.recovery) {
    case Recovery::kNoSuchFile:
      session.error_stage = stage::kNone;
      // Without its files the operation cannot be taken up again.
      if (!show_no_such_file(session)) return_to_menu();
      return plan.resume;
    case Recovery::kDiskFull: {
      show_disk_full(session, error.code);
      session.error_stage = stage::kNone;
      session.files.discard_all();
      if (operation) {
        JobResult cleanup = operation->clean_up_after_disk_full(failed_stage);
        if (cleanup.end == JobEnd::kFailed) {
          show_unrecoverable_error(session, cleanup.failure.code, cleanup.failure.location);
        }
      }
      return_to_menu();
    }
    case Recovery::kUnrecoverable: break;
  }
  // The job has settled the failure: a changed input told instead, the
  // partial data file given its name.
  show_unrecoverable_error(session, error.code, error.location);
  return_to_menu();
}

void follow_job_result(Session& session, const JobResult& result, Stage stage) {
  session.error_stage = stage;
  switch (result.end) {
    case JobEnd::kDone: return;
    case JobEnd::kCancelled:
    case JobEnd::kRefused:  // only the command line asks for refusals
      return_to_menu();
    case JobEnd::kFolderBusy: show_folder_in_use(session); return_to_menu();
    case JobEnd::kFailed: throw ProgramError{result.failure.code, result.failure.location};
  }
}

bool show_no_such_file(Session& session) {
  session.print_line_at(7, 25, kNoSuchFileText);
  session.print_line_at(8, 20, "Please enter the path and file name, such as");
  session.print_line_at(9, 32, "c:\\lumdata\\smith");
  session.screen.locate(10, 27, CursorStyle::kWaiting);
  session.screen.print("Press any key to continue");
  bool kept = wait_under_message(session);
  session.print_line_at(7, 25, std::string(50, ' '));
  session.print_line_at(8, 20, std::string(50, ' '));
  session.print_line_at(9, 32, std::string(16, ' '));
  session.print_line_at(10, 27, std::string(50, ' '));
  return kept;
}

void show_disk_full(Session& session, ErrorCode code) {
  session.print_line_at(11, 6, cleanup_message_text(code));
  session.screen.locate(12, 27, CursorStyle::kWaiting);
  session.screen.print("Press any key to continue");
  wait_under_message(session);
  session.print_line_at(11, 6, std::string(72, ' '));
  session.print_line_at(12, 27, std::string(30, ' '));
}

void show_unrecoverable_error(Session& session, ErrorCode code, Location location) {
  Screen& screen = session.screen;
  screen.locate(15, 20);
  screen.print("Unrecoverable error #");
  screen.print_number(code.value);
  screen.print(" on line ");
  screen.print_number(location.value);
  screen.line_end();
  screen.locate(16, 27, CursorStyle::kWaiting);
  screen.print("Press any key to continue");
  wait_under_message(session);
}

void show_folder_in_use(Session& session) {
  session.print_line_at(11, 7, kFolderInUse);
  session.screen.locate(12, 27, CursorStyle::kWaiting);
  session.screen.print("Press any key to continue");
  wait_under_message(session);
}

}  // namespace lum
