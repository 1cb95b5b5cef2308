#pragma once

#include <string>
#include <vector>

#include "platform/program_error.h"
#include "shell/operation.h"
#include "shell/session.h"

namespace lum {

// The file operations under way, each set just before its open.
namespace stage {
inline constexpr int kNone = 0;
inline constexpr int kImportOpenGedcom = 1;
inline constexpr int kExportOpenDataFile = 2;
inline constexpr int kExportWriteGedcom = 3;
inline constexpr int kImportNameIndex = 4;
inline constexpr int kImportFamilyIndex = 5;
inline constexpr int kImportDataFile = 6;
// The record assembly pass with its files open: a full disk is handled as
// in stage 6, but there is no data-file prompt to go back to, since the
// resumed set-up would truncate the data file that is open.
inline constexpr int kImportAssembly = 7;
}  // namespace stage

inline constexpr const char* kNameIndexFile = "NAME.TMP";
inline constexpr const char* kFamilyIndexFile = "FAM.TMP";

enum class Recovery { kNoSuchFile, kDiskFull, kUnrecoverable };

// One cell of the decision table.
struct RecoveryPlan {
  Recovery recovery = Recovery::kUnrecoverable;
  ResumePoint resume = ResumePoint::kStart;  // for kNoSuchFile
  // For kDiskFull, in order; "" stands for the operation's output file.
  std::vector<std::string> files_to_delete;
};

RecoveryPlan plan_recovery(ErrorCode code, int error_stage);

// Receives every error of an operation. Gives the resume point at which the
// operation goes on, or ends in ReturnToMenu. `operation` may be null.
ResumePoint handle_error(Session& session, const Operation* operation, const ProgramError& error);

void show_no_such_file(Session& session);
void show_disk_full(Session& session);
void show_unrecoverable_error(Session& session, ErrorCode code, Location location);

}  // namespace lum
