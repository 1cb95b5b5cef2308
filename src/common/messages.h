#pragma once

#include <string>

#include "platform/program_error.h"

// The words of the error messages, which both the screens and the command
// line show.

namespace lum {

inline constexpr const char* kNoSuchFileText = "No such file or directory found";
inline constexpr const char* kDiskFullText = "The disk is full, please provide more room for the conversion file.";
// A write stopped by the system's file-size limit or by a closed pipe is
// cleaned up as a full disk, with words of its own in the same place.
inline constexpr const char* kFileTooLargeText = "The file is too large for the system's file-size limit.";
inline constexpr const char* kPipeClosedText = "The pipe the conversion wrote to was closed.";
inline constexpr const char* kFolderInUse = "Another conversion is running in this folder, please wait for it.";

// The words of the disk-full message for a failure that is cleaned up as a
// full disk.
inline const char* cleanup_message_text(ErrorCode code) {
  if (code == error_code::kFileTooLarge) return kFileTooLargeText;
  if (code == error_code::kPipeClosed) return kPipeClosedText;
  return kDiskFullText;
}

// "Unrecoverable error # N on line L" with single blanks, as one line.
inline std::string unrecoverable_error_text(ErrorCode code, Location location) {
  return "Unrecoverable error # " + std::to_string(code.value) + " on line " + std::to_string(location.value);
}

}  // namespace lum
