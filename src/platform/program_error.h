#pragma once

// How failures travel: every fallible step throws ProgramError with the error
// code and the number of the step; nothing returns an error to its caller.

#include <string>

namespace lum {

// A PC error code and the number of the step that failed are types of their
// own, so that one is never passed where the other is expected.
// A code that a failing call of the system's was mapped to carries the
// system's words for it (see system_reason.h), which take no part in
// comparing codes.
struct ErrorCode {
  int value = 0;
  int system_error = 0;         // the system's error number (a Windows one negated), where one came
  const char* words = nullptr;  // else words of the program's own, a literal
  constexpr ErrorCode() = default;
  constexpr explicit ErrorCode(int code) : value(code) {}
  // True for a failure, so that `if (ErrorCode e = step()) return e;` reads.
  constexpr explicit operator bool() const { return value != 0; }
  friend constexpr bool operator==(ErrorCode a, ErrorCode b) { return a.value == b.value; }
};

struct Location {
  int value = 0;
  constexpr Location() = default;
  constexpr explicit Location(int number) : value(number) {}
  friend constexpr bool operator==(Location, Location) = default;
};

namespace error_code {
inline constexpr ErrorCode kNone{0};
inline constexpr ErrorCode kIllegalFunctionCall{5};
inline constexpr ErrorCode kOutOfMemory{7};
inline constexpr ErrorCode kOutOfStringSpace{14};
inline constexpr ErrorCode kBadFileNameOrNumber{52};
inline constexpr ErrorCode kFileNotFound{53};
inline constexpr ErrorCode kBadFileMode{54};
inline constexpr ErrorCode kFileAlreadyOpen{55};
inline constexpr ErrorCode kDeviceIoError{57};
inline constexpr ErrorCode kDiskFull{61};
inline constexpr ErrorCode kInputPastEndOfFile{62};
inline constexpr ErrorCode kBadRecordNumber{63};
inline constexpr ErrorCode kBadFileName{64};
inline constexpr ErrorCode kTooManyFiles{67};
inline constexpr ErrorCode kPermissionDenied{70};
inline constexpr ErrorCode kDiskNotReady{71};
inline constexpr ErrorCode kDiskMediaError{72};
inline constexpr ErrorCode kPathFileAccessError{75};
inline constexpr ErrorCode kPathNotFound{76};
// The program's own failures, beyond the PC's codes.
// An input's size or modification time changed while it was converted.
inline constexpr ErrorCode kInputChanged{80};
// An output names the same file as an input (the same name, a link to it).
inline constexpr ErrorCode kOutputIsInput{81};
// A write went beyond the file size that the system allows the program.
inline constexpr ErrorCode kFileTooLarge{82};
// A write went to a pipe that nobody reads any more.
inline constexpr ErrorCode kPipeClosed{83};
// A system failure that none of the codes above describes.
inline constexpr ErrorCode kUnknownSystemError{99};
}  // namespace error_code

struct ProgramError {
  ErrorCode code;
  Location location;
};

// A failure of a named file, as the file table raises it: which file, what
// was being done ("create", "read", ...) and the system's words for the cause.
struct FileError : ProgramError {
  std::string file;
  std::string action;
  std::string reason;
};

// The words for an error code ("Disk full"), for a failure whose cause the
// system did not put in words of its own.
const char* error_code_name(ErrorCode code);

}  // namespace lum
