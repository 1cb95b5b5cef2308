#pragma once

#include <memory>

#include "shell/operation.h"
#include "shell/session.h"

namespace lum {

// Menu choice 1: a GEDCOM file becomes a new family data file.
std::unique_ptr<Operation> make_import_gedcom(Session& session);

}  // namespace lum
