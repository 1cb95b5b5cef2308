#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/program_error.h"

// The system's side of a ScratchFile (scratch_file.h): the unnamed file
// made, written and read at positions, and closed, through the C library
// descriptor that the class keeps.

namespace lum::scratch_io {

// A new scratch file in `folder` ("" for the current one); its descriptor
// in `fd`, which is left as it is when the file cannot be made.
ErrorCode create(const std::string& folder, int& fd);
void close(int fd);
// Writes the first of `bytes` at `offset`: how many in `written`, at least
// one unless it fails.
ErrorCode write_at(int fd, std::string_view bytes, std::uint64_t offset, std::size_t& written);
// Reads up to `length` bytes at `offset` into `buffer`: how many in `got`,
// 0 beyond the file's end.
ErrorCode read_at(int fd, char* buffer, std::size_t length, std::uint64_t offset, std::size_t& got);

}  // namespace lum::scratch_io
