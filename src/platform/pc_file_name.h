#pragma once

#include <string>
#include <string_view>

#include "platform/program_error.h"

// File names as the user types them, in the PC's form: "\" separates folders,
// a leading drive ("C:") names this system's one file tree, and the bytes
// are PC characters.

namespace lum {

// Gives the host path of a PC name, or kBadFileName when it cannot be one.
ErrorCode pc_name_to_host_path(std::string_view pc_name, std::string& host_path);

// The part of a PC name before its last component ("c:\data\" of
// "c:\data\smith.ged"), and the last component itself.
std::string_view pc_directory_part(std::string_view pc_name);
std::string_view pc_last_component(std::string_view pc_name);

}  // namespace lum
