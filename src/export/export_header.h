#pragma once

#include <functional>
#include <string_view>

#include "export/character_set.h"
#include "platform/clock.h"
#include "platform/program_error.h"

namespace lum {

// Where an export's lines go, each with the location of its step.
using LineWriter = std::function<void(std::string_view line, Location at)>;

// The GEDCOM file's header: the maker's note, the source, the day of the
// export, then what readers of today require of a header (the submitter, the
// GEDCOM form, the character set of the lines that follow) and the
// submitter's record, which is the maker.
void write_export_header(const LineWriter& write, const Date& today, CharacterSet character_set);

}  // namespace lum
