#pragma once

#include <string>

#include "platform/program_error.h"

// The system's own words for its last failure ("Not a directory"), kept
// beside the error code it was mapped to, so that a message can say why a
// step failed and not only which code it got.

namespace lum {

void note_system_reason(int error_number, ErrorCode mapped) noexcept;
// Words of the program's own for a refusal that has no system error number;
// `words` is a literal.
void note_refusal_reason(const char* words, ErrorCode mapped) noexcept;

// The words noted for a failure with this code, "" when the last failure
// noted had another code (the cause was not the system's). Forgets them.
std::string take_system_reason(ErrorCode code);

}  // namespace lum
