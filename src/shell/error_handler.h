#pragma once

#include "common/error_stage.h"
#include "common/job_result.h"
#include "common/messages.h"
#include "common/recovery.h"
#include "platform/program_error.h"
#include "shell/operation.h"
#include "shell/session.h"

namespace lum {

// One cell of the decision table. Which files a full disk leaves to delete
// is the operation's job's to say.
struct RecoveryPlan {
  Recovery recovery = Recovery::kUnrecoverable;
  ResumePoint resume = ResumePoint::kStart;  // for kNoSuchFile
};

RecoveryPlan plan_recovery(ErrorCode code, Stage error_stage);

// Receives every error of an operation. Gives the resume point at which the
// operation goes on, or ends in ReturnToMenu. `operation` may be null.
ResumePoint handle_error(Session& session, Operation* operation, const ProgramError& error);

// What an operation does with the result of one of its job's steps: goes on
// after kDone; ReturnToMenu after a cancellation (the job has cleaned up) or
// a refusal;
// the folder-in-use message, then ReturnToMenu; a failure is raised as the
// error it is, with the job's stage, for handle_error.
void follow_job_result(Session& session, const JobResult& result, Stage stage);

// Each message waits for its key. False from show_no_such_file when that
// wait could not flush the open files, which are then given up.
bool show_no_such_file(Session& session);
// The disk-full block, in the words of the failure that `code` names.
void show_disk_full(Session& session, ErrorCode code = error_code::kDiskFull);
void show_unrecoverable_error(Session& session, ErrorCode code, Location location);
// An import refused because another program converts in the same folder.
void show_folder_in_use(Session& session);

}  // namespace lum
