#pragma once

#include <memory>

#include "platform/text_encoding.h"
#include "shell/operation.h"
#include "shell/session.h"

namespace lum {

// What the command line asks of the export beyond what the menu does.
struct ExportOptions {
  // What a data file's text is read in when it is not all UTF-8: by
  // default code page 437, the PC character set of the format's own era.
  TextEncoding legacy_text = TextEncoding::kCp437;
  // A file that is not a family data file is refused before anything is
  // written, the refusal told to the session's report. The menu takes any
  // file, as it always has.
  bool refuse_other_files = false;
};

// Menu choice 2: a family data file becomes a new GEDCOM file. Resumes at
// the data file prompt or at the GEDCOM file prompt after a name error.
std::unique_ptr<Operation> make_export_gedcom(Session& session, const ExportOptions& options = {});

}  // namespace lum
