#pragma once

#include <string>
#include <string_view>

// Windows only: text is UTF-8 inside the program and UTF-16 at the system.

namespace lum {

// False, with `wide` empty, when `utf8` is not valid UTF-8: such a name
// names no file on Windows.
bool widen(std::string_view utf8, std::wstring& wide);
// UTF-16 from the system as UTF-8; a lone surrogate becomes U+FFFD.
std::string narrow(std::wstring_view wide);

}  // namespace lum
