#pragma once

#include <string>
#include <vector>

#include "platform/program_error.h"
#include "shell/session.h"

namespace lum {

// Takes the conversion locks of the folders that the named files are
// written into, for the session's folder_lock, before anything in them is
// created. Held by another program: the session's wait_for_folders decides
// whether to wait; without it the fourth message block is shown and the
// menu returns. Any other failure is unrecoverable at `at`.
void lock_output_folders(Session& session, const std::vector<std::string>& names, Location at);

}  // namespace lum
