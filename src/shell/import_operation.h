#pragma once

#include <memory>

#include "shell/operation.h"
#include "shell/session.h"

namespace lum {

// Menu choice 1: the import's screen, its two prompts and their resume
// points around the import job.
std::unique_ptr<Operation> make_import_operation(Session& session);

}  // namespace lum
