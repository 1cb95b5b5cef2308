// The unnamed file on Windows: a hidden file created with
// FILE_FLAG_DELETE_ON_CLOSE, which the system removes when the last handle
// goes, however the program ends; opened again under its name, which every
// opening shares for deletion.
#include "platform/unnamed_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "platform/windows_text.h"

namespace lum {
namespace {

// The C library's number for what failed, for the caller's strerror.
int errno_for(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    default: return EINVAL;
  }
}

}  // namespace

int make_unnamed_file(const std::string& folder, std::string& reopen_path) {
  static unsigned counter = 0;
  const std::string at = folder.empty() ? std::string(".") : folder;
  DWORD error = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100 && (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS); ++attempt) {
    const std::string name = at + "/.lumconvert-stdin-" + std::to_string(::GetCurrentProcessId()) + "-" +
                             std::to_string(::GetTickCount64()) + "-" + std::to_string(++counter);
    std::wstring wide;
    if (!widen(name, wide)) {
      errno = EILSEQ;
      return -1;
    }
    HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      error = ::GetLastError();
      continue;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
    if (fd < 0) {
      ::CloseHandle(h);
      errno = EMFILE;
      return -1;
    }
    reopen_path = name;
    return fd;
  }
  errno = errno_for(error);
  return -1;
}

}  // namespace lum
