#pragma once

#include "common/error_stage.h"
#include "platform/program_error.h"

namespace lum {

// The three ways an error of a conversion is recovered, chosen by its code
// and the file operation under way (the error handler's decision table):
// the name was not found (asked again on the screens), the disk is full
// (the job's files of that stage deleted; a write stopped by the system's
// file-size limit or by a closed pipe is cleaned up the same way) or
// anything else.
enum class Recovery { kNoSuchFile, kDiskFull, kUnrecoverable };

Recovery recovery_for(ErrorCode code, Stage error_stage);

}  // namespace lum
