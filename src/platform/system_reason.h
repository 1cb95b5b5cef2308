#pragma once

#include <string>

#include "platform/program_error.h"

// The system's own words for a failure ("Not a directory"), carried by the
// error code it was mapped to, so that a message can say why a step failed
// and not only which code it got. Nothing between the failure and its
// message can replace them.

namespace lum {

// The code, mapped from the system's error number.
constexpr ErrorCode with_system_error(ErrorCode code, int error_number) {
  code.system_error = error_number;
  code.words = nullptr;
  return code;
}
// The code, mapped from a Windows error (GetLastError).
constexpr ErrorCode with_windows_error(ErrorCode code, unsigned long error) {
  code.system_error = -static_cast<int>(error);
  code.words = nullptr;
  return code;
}
// The code, with words of the program's own for a refusal that has no
// system error number; `words` is a literal.
constexpr ErrorCode with_words(ErrorCode code, const char* words) {
  code.system_error = 0;
  code.words = words;
  return code;
}

// The words the code carries; "" when it carries none (the cause was not
// the system's). A Windows build has its own (system_reason-win32.cc),
// which puts Windows errors in words too.
std::string system_reason(ErrorCode code);

}  // namespace lum
