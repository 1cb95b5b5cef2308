#pragma once

#include <memory>

#include "shell/operation.h"
#include "shell/session.h"

namespace lum {

// Menu choice 2: a family data file becomes a new GEDCOM file. Resumes at
// the data file prompt or at the GEDCOM file prompt after a name error.
std::unique_ptr<Operation> make_export_gedcom(Session& session);

}  // namespace lum
