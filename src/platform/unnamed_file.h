#pragma once

#include <string>

namespace lum {

// A new file in `folder` ("" for the current one) that no end of the
// program, a kill included, leaves behind, written through the C library
// descriptor returned and read again under the name `reopen_path` gives,
// while the descriptor is open. -1 with errno set when it cannot be made.
int make_unnamed_file(const std::string& folder, std::string& reopen_path);

}  // namespace lum
