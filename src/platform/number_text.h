#pragma once

#include <string>

namespace lum {

// " 12" or "-3": the blank (or minus) and the decimal digits.
std::string number_text(long long value);

}  // namespace lum
