#pragma once

#include <string>
#include <string_view>

// The default extensions of the names the user gives.

namespace lum {

// The name with `extension` appended, unless it has one of its own.
std::string with_extension(std::string name, std::string_view extension);

// True when the last component of a system path has an extension: a "."
// after its first character ("tree.v2", not ".profile" or "family").
bool has_extension(std::string_view path);

}  // namespace lum
