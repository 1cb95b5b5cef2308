#pragma once

#include <string>

#include "platform/program_error.h"

// Windows only: the program's codes for the system's error numbers
// (GetLastError), and the system's words for them.

namespace lum {

// The code for a Windows error, carrying the error for its words (see
// system_reason.h).
ErrorCode error_code_from_windows(unsigned long error);
// The code alone.
ErrorCode error_code_for_windows(unsigned long error);
// `code`, carrying the Windows error for its words: a Windows error is kept
// as the negative of its number, beside the C library's positive ones.
ErrorCode with_windows_error(ErrorCode code, unsigned long error);
// The system's words for a Windows error, in UTF-8, without the closing
// full stop and line end.
std::string windows_error_words(unsigned long error);

}  // namespace lum
