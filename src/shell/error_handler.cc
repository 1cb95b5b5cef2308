#include "shell/error_handler.h"

#include <string>

#include "platform/file_system.h"
#include "common/locations.h"

namespace lum {
namespace {

RecoveryPlan no_such_file(ResumePoint resume) {
  return RecoveryPlan{Recovery::kNoSuchFile, resume, {}};
}

RecoveryPlan disk_full(std::vector<std::string> files) {
  return RecoveryPlan{Recovery::kDiskFull, ResumePoint::kStart, std::move(files)};
}

// Where an error raised by a message's own key wait is shown: below every
// message.
constexpr int kSecondErrorRow = 18;

// True when the file to delete is there (exact name) or its absence is certain.
bool file_is_missing(Session& session, const std::string& pc_name) {
  return session.files.kind(pc_name) == PathKind::kMissing;
}

// The key wait under a message. Its flush of the open files can fail too:
// then the files are given up (what they still held is lost), that failure
// is shown under the message, which stays as it is, and the key is awaited
// again, with nothing left to flush. False when the files were given up.
bool wait_under_message(Session& session) {
  try {
    session.wait_for_key();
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
    session.wait_for_key();
    session.print_line_at(kSecondErrorRow, 20, std::string(50, ' '));
    return false;
  }
}

}  // namespace

RecoveryPlan plan_recovery(ErrorCode code, int error_stage) {
  using namespace error_code;
  switch (code.value) {
    case kFileNotFound.value:
      if (error_stage == stage::kImportOpenGedcom) return no_such_file(ResumePoint::kImportGedcomFilePrompt);
      if (error_stage == stage::kExportOpenDataFile) return no_such_file(ResumePoint::kExportDataFilePrompt);
      if (error_stage == stage::kImportDataFile) return no_such_file(ResumePoint::kImportDataFilePrompt);
      break;
    case kBadFileName.value:
      if (error_stage == stage::kImportOpenGedcom) return no_such_file(ResumePoint::kImportGedcomFilePrompt);
      if (error_stage == stage::kExportOpenDataFile) return no_such_file(ResumePoint::kExportDataFilePrompt);
      if (error_stage == stage::kExportWriteGedcom) return no_such_file(ResumePoint::kExportGedcomFilePrompt);
      break;
    case kPathNotFound.value:
      if (error_stage == stage::kImportOpenGedcom) return no_such_file(ResumePoint::kImportGedcomFilePrompt);
      if (error_stage == stage::kExportOpenDataFile) return no_such_file(ResumePoint::kExportDataFilePrompt);
      if (error_stage == stage::kExportWriteGedcom) return no_such_file(ResumePoint::kExportGedcomFilePrompt);
      if (error_stage == stage::kImportDataFile) return no_such_file(ResumePoint::kImportDataFilePrompt);
      break;
    case kDiskFull.value:
    case kFileTooLarge.value:
    case kPipeClosed.value:
      if (error_stage == stage::kExportWriteGedcom) return disk_full({""});
      if (error_stage == stage::kImportNameIndex) return disk_full({kNameIndexFile});
      if (error_stage == stage::kImportFamilyIndex) return disk_full({kFamilyIndexFile, kNameIndexFile});
      if (error_stage == stage::kImportDataFile || error_stage == stage::kImportAssembly) {
        return disk_full({kFamilyIndexFile, kNameIndexFile, ""});
      }
      break;
    default:
      break;
  }
  return RecoveryPlan{};
}

ResumePoint handle_error(Session& session, const Operation* /*operation*/, const ProgramError& error) {
  RecoveryPlan plan = plan_recovery(error.code, session.error_stage);
  switch (plan.recovery) {
    case Recovery::kNoSuchFile:
      session.error_stage = stage::kNone;
      // Without its files the operation cannot be taken up again.
      if (!show_no_such_file(session)) return_to_menu();
      return plan.resume;
    case Recovery::kDiskFull:
      show_disk_full(session, error.code);
      session.error_stage = stage::kNone;
      // The output's temporary file goes with its discarding: the name of
      // the output still is the user's earlier file, which stays.
      session.files.discard_all();
      for (const std::string& name : plan.files_to_delete) {
        // A file the disk filled up before it was created is simply not there.
        if (name.empty() || file_is_missing(session, name)) continue;
        try {
          session.files.remove(name, loc::kDiskFullCleanup);
        } catch (const ProgramError& cleanup_error) {
          show_unrecoverable_error(session, cleanup_error.code, cleanup_error.location);
          return_to_menu();
        }
      }
      return_to_menu();
    case Recovery::kUnrecoverable:
      break;
  }
  // An input changed during the run explains whatever failed after it.
  ProgramError shown = error;
  try {
    session.files.check_inputs_unchanged(error.location);
  } catch (const ProgramError& changed) {
    shown = changed;
  }
  // The partial data file takes its name as it stands (not after a changed
  // input); should that fail too, it is gone and the message tells the
  // first failure.
  try {
    session.files.publish_kept(loc::kKeepPartialOutput);
  } catch (const ProgramError&) {
  }
  show_unrecoverable_error(session, shown.code, shown.location);
  return_to_menu();
}

std::string unrecoverable_error_text(ErrorCode code, Location location) {
  return "Unrecoverable error # " + std::to_string(code.value) + " on line " + std::to_string(location.value);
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

const char* cleanup_message_text(ErrorCode code) {
  if (code == error_code::kFileTooLarge) return kFileTooLargeText;
  if (code == error_code::kPipeClosed) return kPipeClosedText;
  return kDiskFullText;
}

void show_disk_full(Session& session, ErrorCode code) {
  const char* text = cleanup_message_text(code);
  if (session.report) session.report->message(text);
  session.print_line_at(11, 6, text);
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
  if (session.report) session.report->message(unrecoverable_error_text(code, location));
  screen.locate(16, 27, CursorStyle::kWaiting);
  screen.print("Press any key to continue");
  wait_under_message(session);
}

void show_folder_in_use(Session& session) {
  if (session.report) session.report->message(kFolderInUse);
  session.print_line_at(11, 7, kFolderInUse);
  session.screen.locate(12, 27, CursorStyle::kWaiting);
  session.screen.print("Press any key to continue");
  wait_under_message(session);
}

}  // namespace lum
