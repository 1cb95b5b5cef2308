#pragma once

#include "platform/program_error.h"

// The program's codes for the C library's error numbers, on every system:
// the POSIX calls give them, and so do the C library's own files and
// streams on Windows.

namespace lum {

// The program's code for a system error number, with the system's words.
ErrorCode error_code_from_errno(int error_number);
// The same without the system's words.
ErrorCode error_code_for(int error_number);

}  // namespace lum
