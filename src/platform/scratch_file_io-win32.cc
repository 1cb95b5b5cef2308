// The scratch file on Windows: created with FILE_FLAG_DELETE_ON_CLOSE, so
// that the system removes it when its handle goes, however the program
// ends; held as a C library descriptor, as the class keeps one.
#include "platform/scratch_file_io.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/windows_error.h"

namespace lum::scratch_io {
namespace {

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  where.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return where;
}

constexpr std::size_t kLargestTransfer = 1u << 30;

}  // namespace

// Made in the current folder: `folder` is not yet taken here.
ErrorCode create(const std::string& /*folder*/, int& fd) {
  DWORD error = ERROR_FILE_EXISTS;
  for (unsigned attempt = 0; attempt < 100 && (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS);
       ++attempt) {
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    const std::wstring name = L".lumconvert-scratch-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                              std::to_wstring(static_cast<unsigned long long>(now.QuadPart) + attempt);
    HANDLE h = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      error = ::GetLastError();
      continue;
    }
    const int opened = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
    if (opened < 0) {
      ::CloseHandle(h);
      return error_code::kTooManyFiles;
    }
    fd = opened;
    return error_code::kNone;
  }
  return error_code_from_windows(error);
}

void close(int fd) { ::_close(fd); }

ErrorCode write_at(int fd, std::string_view bytes, std::uint64_t offset, std::size_t& written) {
  OVERLAPPED where = at(offset);
  DWORD wrote = 0;
  const DWORD piece = static_cast<DWORD>(std::min(bytes.size(), kLargestTransfer));
  if (!::WriteFile(handle_of(fd), bytes.data(), piece, &wrote, &where)) {
    return error_code_from_windows(::GetLastError());
  }
  written = wrote;
  return error_code::kNone;
}

ErrorCode read_at(int fd, char* buffer, std::size_t length, std::uint64_t offset, std::size_t& got) {
  OVERLAPPED where = at(offset);
  DWORD transferred = 0;
  const DWORD piece = static_cast<DWORD>(std::min(length, kLargestTransfer));
  if (!::ReadFile(handle_of(fd), buffer, piece, &transferred, &where)) {
    const DWORD error = ::GetLastError();
    // Beyond the end: nothing there, as a read at the end of a POSIX file.
    if (error != ERROR_HANDLE_EOF) return error_code_from_windows(error);
    transferred = 0;
  }
  got = transferred;
  return error_code::kNone;
}

}  // namespace lum::scratch_io
