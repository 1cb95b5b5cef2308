/*
 * Two plain file workloads that give timings a floor: one walks a file line by line over several
 * passes, the other reads fixed-size records and writes an output of a requested size. They share
 * no state, so they can run in either order. Both throw std::runtime_error when a file cannot be
 * opened, and otherwise return a count of what they read.
 */
#include "baselines.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <vector>

namespace lum::bench {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr std::size_t kRecord = 256;

std::uint64_t read_lines_once(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  std::vector<char> buffer(kBufferSize);
  std::string line;
  std::uint64_t lines = 0;
  bool pending = false;     // a line has begun
  bool after_cr = false;    // the last byte was a CR: an LF now ends nothing
  for (;;) {
    ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0) {
      ::close(fd);
      throw std::runtime_error("cannot read " + path);
    }
    if (got == 0) break;
    const char* p = buffer.data();
    const char* end = p + got;
    while (p < end) {
      // The flag outlives a read, so a CR that ends one buffer and an LF that opens the next still
      // count as one line end.
      if (after_cr && *p == '\n') {
        after_cr = false;
        ++p;
        continue;
      }
      after_cr = false;
      const char* start = p;
      while (p < end && *p != '\r' && *p != '\n') ++p;
      if (pending) line.append(start, p); else line.assign(start, p);
      pending = true;
      if (p == end) break;
      after_cr = *p == '\r';
      ++p;
      ++lines;
      pending = false;
    }
  }
  ::close(fd);
  // A last line without an end counts too: "a LF b" gives 2, and so does "a LF b LF".
  if (pending) ++lines;
  // Keeps the copies from being optimised away.
  if (line.size() == static_cast<std::size_t>(-1)) ++lines;
  return lines;
}

}  // namespace

std::uint64_t read_lines(const std::string& path, int passes) {
  std::uint64_t lines = 0;
  for (int i = 0; i < passes; ++i) lines += read_lines_once(path);
  return lines;
}

std::uint64_t copy_records(const std::string& data_file, const std::string& output,
                           std::uint64_t output_bytes) {
  std::ifstream in(data_file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + data_file);
  in.seekg(0, std::ios::end);
  std::uint64_t records = static_cast<std::uint64_t>(in.tellg()) / kRecord;
  in.seekg(0);
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot create " + output);
  std::uint64_t piece = records == 0 ? output_bytes : output_bytes / records;
  std::vector<char> text(piece + kRecord, 'x');
  char record[kRecord];
  std::uint64_t written = 0;
  std::uint64_t read = 0;
  while (in.read(record, kRecord)) {
    ++read;
    text[0] = record[0];
    // The last record takes what the division left over: 1000 bytes over 3 records go out as 333,
    // 333 and 334.
    std::uint64_t n = read == records ? output_bytes - written : piece;
    if (n > text.size()) text.resize(n, 'x');
    out.write(text.data(), static_cast<std::streamsize>(n));
    written += n;
  }
  if (written < output_bytes) {
    std::vector<char> rest(output_bytes - written, 'x');
    out.write(rest.data(), static_cast<std::streamsize>(rest.size()));
  }
  // Closing flushes the stream's buffer, so the check below also sees a failure in the last bytes.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + output);
  return read;
}

}  // namespace lum::bench
