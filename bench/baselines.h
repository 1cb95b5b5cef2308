#pragma once

#include <cstdint>
#include <string>

namespace lum::bench {

// What the program's speed is measured against: plain buffered reads and
// writes that do no work on the data.

// Reads the file `passes` times from its start, line by line through a
// 64 KiB buffer (lines end at CR LF, LF or CR), each line copied out as a
// string. Gives the number of lines of all passes.
std::uint64_t read_lines(const std::string& path, int passes);

// Reads the data file in 256-byte records with std::ifstream and writes
// `output_bytes` bytes in as many pieces as there are records with
// std::ofstream. Gives the number of records read.
std::uint64_t copy_records(const std::string& data_file, const std::string& output, std::uint64_t output_bytes);

}  // namespace lum::bench
