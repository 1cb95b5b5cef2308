#pragma once

#include <string>
#include <string_view>

namespace lum {

// A GEDCOM date phrase, "(" text ")": how a date that no reader can take as
// a date is kept and written. `room` holds it; its storage is reused.
std::string_view make_date_phrase(std::string_view text, std::string& room);

}  // namespace lum
