#include "baselines.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace lum::bench {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr std::size_t kRecord = 256;

// The end of the line that begins at p: the nearer of the next CR and the
// next LF, each found with memchr and remembered until passed, so that every
// byte is searched once for each.
class LineEnds {
 public:
  void reset() { next_cr_ = next_lf_ = nullptr; }
  const char* find(const char* p, const char* end) {
    if (next_cr_ == nullptr || next_cr_ < p) next_cr_ = search(p, end, '\r');
    if (next_lf_ == nullptr || next_lf_ < p) next_lf_ = search(p, end, '\n');
    return std::min(next_cr_, next_lf_);
  }

 private:
  static const char* search(const char* p, const char* end, char c) {
    const void* hit = std::memchr(p, c, static_cast<std::size_t>(end - p));
    return hit ? static_cast<const char*>(hit) : end;
  }
  const char* next_cr_ = nullptr;
  const char* next_lf_ = nullptr;
};

std::uint64_t read_lines_once(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  std::vector<char> buffer(kBufferSize);
  std::string line;
  LineEnds ends;
  std::uint64_t lines = 0;
  bool pending = false;   // a line has begun
  bool after_cr = false;  // the last byte was a CR: an LF now ends nothing
  for (;;) {
    ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0) {
      ::close(fd);
      throw std::runtime_error("cannot read " + path);
    }
    if (got == 0) break;
    const char* p = buffer.data();
    const char* end = p + got;
    ends.reset();
    while (p < end) {
      if (after_cr && *p == '\n') {
        after_cr = false;
        ++p;
        continue;
      }
      after_cr = false;
      const char* stop = ends.find(p, end);
      if (pending)
        line.append(p, stop);
      else
        line.assign(p, stop);
      pending = true;
      p = stop;
      if (p == end) break;
      after_cr = *p == '\r';
      ++p;
      ++lines;
      pending = false;
    }
  }
  ::close(fd);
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

std::uint64_t copy_records(const std::string& data_file, const std::string& output, std::uint64_t output_bytes) {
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
    std::uint64_t n = read == records ? output_bytes - written : piece;
    if (n > text.size()) text.resize(n, 'x');
    out.write(text.data(), static_cast<std::streamsize>(n));
    written += n;
  }
  if (written < output_bytes) {
    std::vector<char> rest(output_bytes - written, 'x');
    out.write(rest.data(), static_cast<std::streamsize>(rest.size()));
  }
  out.close();
  if (!out) throw std::runtime_error("cannot write " + output);
  return read;
}

}  // namespace lum::bench
