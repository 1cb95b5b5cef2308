// The scratch file on Windows: created with FILE_FLAG_DELETE_ON_CLOSE, so
// that the system removes it when its handle goes, however the program
// ends; held as a C library descriptor, as the class keeps one.
#include "platform/scratch_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/windows_error.h"

namespace lum {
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

ScratchFile::~ScratchFile() {
  if (fd_ >= 0) ::_close(fd_);
}

ScratchFile& ScratchFile::operator=(ScratchFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::_close(fd_);
    fd_ = other.fd_;
    size_ = other.size_;
    other.fd_ = -1;
    other.size_ = 0;
  }
  return *this;
}

ErrorCode ScratchFile::open() {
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
    fd_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
    if (fd_ < 0) {
      ::CloseHandle(h);
      return error_code::kTooManyFiles;
    }
    return error_code::kNone;
  }
  return error_code_from_windows(error);
}

ErrorCode ScratchFile::append(std::string_view bytes, std::uint64_t& position) {
  if (fd_ < 0) {
    if (ErrorCode e = open()) return e;
  }
  position = size_;
  for (std::size_t done = 0; done < bytes.size();) {
    OVERLAPPED where = at(size_ + done);
    DWORD wrote = 0;
    const DWORD piece = static_cast<DWORD>(std::min(bytes.size() - done, kLargestTransfer));
    if (!::WriteFile(handle_of(fd_), bytes.data() + done, piece, &wrote, &where)) {
      return error_code_from_windows(::GetLastError());
    }
    done += wrote;
  }
  size_ += bytes.size();
  return error_code::kNone;
}

ErrorCode ScratchFile::read(std::uint64_t position, std::size_t length, std::string& out) const {
  out.resize(length);
  for (std::size_t done = 0; done < length;) {
    OVERLAPPED where = at(position + done);
    DWORD got = 0;
    const DWORD piece = static_cast<DWORD>(std::min(length - done, kLargestTransfer));
    if (!::ReadFile(handle_of(fd_), out.data() + done, piece, &got, &where)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_HANDLE_EOF) return error_code::kDeviceIoError;
      return error_code_from_windows(error);
    }
    // Never written there: the file was cut short under it.
    if (got == 0) return error_code::kDeviceIoError;
    done += got;
  }
  return error_code::kNone;
}

}  // namespace lum
