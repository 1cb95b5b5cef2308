#include "platform/windows_error.h"

#include <windows.h>

#include <string>

#include "platform/system_reason.h"
#include "platform/windows_text.h"

namespace lum {

ErrorCode error_code_from_windows(unsigned long error) {
  return with_windows_error(error_code_for_windows(error), error);
}

// The same codes the POSIX errors get for the same causes.
ErrorCode error_code_for_windows(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return error_code::kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY: return error_code::kPathNotFound;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return error_code::kDiskFull;
    case ERROR_FILE_TOO_LARGE: return error_code::kFileTooLarge;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return error_code::kPipeClosed;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:  // open in another program
    case ERROR_LOCK_VIOLATION:
    case ERROR_FILE_EXISTS:  // an exclusive creation found something at the name
    case ERROR_ALREADY_EXISTS:
    case ERROR_CANT_ACCESS_FILE:
    case ERROR_CANT_RESOLVE_FILENAME:
    case ERROR_DELETE_PENDING: return error_code::kPathFileAccessError;
    case ERROR_WRITE_PROTECT: return error_code::kPermissionDenied;
    case ERROR_TOO_MANY_OPEN_FILES: return error_code::kTooManyFiles;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE: return error_code::kDeviceIoError;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER:
    case ERROR_NO_UNICODE_TRANSLATION: return error_code::kBadFileName;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return error_code::kOutOfMemory;
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST: return error_code::kDiskNotReady;
    default: return error_code::kUnknownSystemError;
  }
}

std::string windows_error_words(unsigned long error) {
  wchar_t* text = nullptr;
  const DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string words;
  if (length > 0 && text != nullptr) words = narrow(std::wstring_view(text, length));
  if (text != nullptr) ::LocalFree(text);
  while (!words.empty() &&
         (words.back() == '\n' || words.back() == '\r' || words.back() == ' ' || words.back() == '.')) {
    words.pop_back();
  }
  if (words.empty()) words = "Windows error " + std::to_string(error);
  return words;
}

}  // namespace lum
