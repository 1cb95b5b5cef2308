#pragma once

#include <string>

#include "platform/program_error.h"

// The words of the error messages, which both the screens and the command
// line show.

namespace lum {

inline constexpr const char* kNoSuchFileText = "No such file or directory found";
inline constexpr const char* kDiskFullText = "The disk is full, please provide more room for the conversion file.";
inline constexpr const char* kFolderInUse = "Another conversion is running in this folder, please wait for it.";

// "Unrecoverable error # N on line L" with single blanks, as one line.
inline std::string unrecoverable_error_text(ErrorCode code, Location location) {
  return "Unrecoverable error # " + std::to_string(code.value) + " on line " + std::to_string(location.value);
}

}  // namespace lum
