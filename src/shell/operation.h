#pragma once

#include "common/job_result.h"

namespace lum {

// Where an operation starts: at its beginning, or at one of the file-name
// prompts at which the error handler takes it up again.
enum class ResumePoint {
  kStart,
  kImportGedcomFilePrompt,
  kImportDataFilePrompt,
  kExportDataFilePrompt,
  kExportGedcomFilePrompt,
};

// An operation started from the main menu. Its state lives in the object, so
// a resumed run finds everything as it was; a new run gets a new object.
class Operation {
 public:
  virtual ~Operation() = default;
  // Runs from the given point; ends by throwing ReturnToMenu (or an error).
  virtual void run(ResumePoint from) = 0;
  // After a full disk at `stage`, once its message has been seen: closes
  // every file and deletes what the operation's job leaves at that stage.
  virtual JobResult clean_up_after_disk_full(Stage /*stage*/) { return JobResult{}; }
};

// Thrown to abandon every operation in progress and draw the menu afresh.
struct ReturnToMenu {};

[[noreturn]] inline void return_to_menu() { throw ReturnToMenu{}; }

}  // namespace lum
