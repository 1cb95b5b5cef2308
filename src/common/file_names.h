#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

// The default extensions of the names the user gives.

namespace lum {

// The name with `extension` appended, unless it has one of its own.
std::string with_extension(std::string name, std::string_view extension);

// A file to read, named on the command line: the name itself when something
// other than a folder stands under it ("/etc/passwd", "notes"), else the
// name with its default extension as with_extension gives it.
std::string input_file_name(FileSystem& files, const std::string& name, std::string_view extension);

// True when the last component of a system path has an extension: a "."
// after its first character ("tree.v2", not ".profile" or "family").
bool has_extension(std::string_view path);

}  // namespace lum
