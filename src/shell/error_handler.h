#pragma once

#include <string>
#include <vector>

#include "common/error_stage.h"
#include "common/temporary_files.h"
#include "platform/program_error.h"
#include "shell/operation.h"
#include "shell/session.h"

namespace lum {

enum class Recovery { kNoSuchFile, kDiskFull, kUnrecoverable };

// One cell of the decision table.
struct RecoveryPlan {
  Recovery recovery = Recovery::kUnrecoverable;
  ResumePoint resume = ResumePoint::kStart;  // for kNoSuchFile
  // For kDiskFull, in order; "" stands for the operation's output file,
  // whose temporary file goes when the open files are discarded.
  std::vector<std::string> files_to_delete;
};

RecoveryPlan plan_recovery(ErrorCode code, int error_stage);

// Receives every error of an operation. Gives the resume point at which the
// operation goes on, or ends in ReturnToMenu. `operation` may be null.
ResumePoint handle_error(Session& session, const Operation* operation, const ProgramError& error);

// The messages' words, for a listener without the screen too.
inline constexpr const char* kNoSuchFileText = "No such file or directory found";
inline constexpr const char* kDiskFullText = "The disk is full, please provide more room for the conversion file.";
// A write stopped by the system's file-size limit or by a closed pipe is
// cleaned up as a full disk, with words of its own in the same place.
inline constexpr const char* kFileTooLargeText = "The file is too large for the system's file-size limit.";
inline constexpr const char* kPipeClosedText = "The pipe the conversion wrote to was closed.";
const char* cleanup_message_text(ErrorCode code);
// "Unrecoverable error # N on line L" with single blanks, as one line.
std::string unrecoverable_error_text(ErrorCode code, Location location);

// Each message waits for its key. False from show_no_such_file when that
// wait could not flush the open files, which are then given up.
bool show_no_such_file(Session& session);
// The disk-full block, in the words of the failure that `code` names.
void show_disk_full(Session& session, ErrorCode code = error_code::kDiskFull);
void show_unrecoverable_error(Session& session, ErrorCode code, Location location);
// An import refused because another program converts in the same folder.
inline constexpr const char* kFolderInUse = "Another conversion is running in this folder, please wait for it.";
void show_folder_in_use(Session& session);

}  // namespace lum
