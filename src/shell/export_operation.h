#pragma once

#include <memory>

#include "shell/operation.h"
#include "shell/session.h"

namespace lum {

// Menu choice 2: the export's screen, its two prompts and their resume
// points around the export job.
std::unique_ptr<Operation> make_export_operation(Session& session);

}  // namespace lum
