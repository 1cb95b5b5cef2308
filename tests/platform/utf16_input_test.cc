#include "platform/utf16_input.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/buffered_line_reader.h"

namespace lum::testing {
namespace {

// Bytes from a string, at most `chunk` bytes a read, into a reader's buffer
// of `buffer_size`.
class ChunkReader : public BufferedLineReader {
 public:
  ChunkReader(std::string bytes, std::size_t buffer_size, std::size_t chunk)
      : BufferedLineReader(buffer_size), bytes_(std::move(bytes)), chunk_(chunk) {}
  ErrorCode close() override { return error_code::kNone; }

 protected:
  ErrorCode fill(char* buffer, std::size_t capacity, std::size_t& got) override {
    got = std::min({capacity, chunk_, bytes_.size() - offset_});
    std::memcpy(buffer, bytes_.data() + offset_, got);
    offset_ += got;
    return error_code::kNone;
  }

 private:
  std::string bytes_;
  std::size_t chunk_;
  std::size_t offset_ = 0;
};

std::vector<std::string> lines_of(const std::string& bytes, std::size_t buffer_size, std::size_t chunk) {
  ChunkReader reader(bytes, buffer_size, chunk);
  std::vector<std::string> lines;
  while (!reader.at_end()) {
    std::string_view line;
    EXPECT_EQ(reader.read_line(line), error_code::kNone);
    lines.emplace_back(line);
  }
  return lines;
}

// UTF-16 code units in the byte order given, behind that order's mark.
std::string utf16(std::initializer_list<unsigned> units, bool big_endian, bool mark = true) {
  std::string bytes;
  auto put = [&](unsigned unit) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += big_endian ? std::string{high, low} : std::string{low, high};
  };
  if (mark) put(0xFEFF);
  for (unsigned unit : units) put(unit);
  return bytes;
}

using Lines = std::vector<std::string>;

// Every buffer size and every read size from 1 puts the mark, the halves of
// a unit, a surrogate pair and a character's UTF-8 bytes across fills.
void expect_lines(const std::string& bytes, const Lines& expected, const char* what) {
  for (std::size_t buffer = 1; buffer <= 9; ++buffer) {
    for (std::size_t chunk : {1, 2, 3, 5, 64}) {
      EXPECT_EQ(lines_of(bytes, buffer, chunk), expected) << what << ", buffer " << buffer << ", read " << chunk;
    }
  }
}

TEST(Utf16Input, BothByteOrdersAreHandedOnAsUtf8WithoutTheMark) {
  for (bool big : {false, true}) {
    // "Aé€😀" CR LF "Ж" LF "x" CR "y", then a line without a line end.
    const std::string bytes =
        utf16({'A', 0xE9, 0x20AC, 0xD83D, 0xDE00, '\r', '\n', 0x416, '\n', 'x', '\r', 'y', '\r', '\r', '\n', 'z'}, big);
    expect_lines(bytes, {"A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xD0\x96", "x", "y", "", "z"},
                 big ? "big-endian" : "little-endian");
  }
}

TEST(Utf16Input, WithoutAMarkAFirstZeroDigitTellsTheByteOrder) {
  for (bool big : {false, true}) {
    expect_lines(utf16({'0', ' ', 'H', 0xE9, '\r', '\n', '1'}, big, false), {"0 H\xC3\xA9", "1"},
                 big ? "big-endian" : "little-endian");
  }
  expect_lines(utf16({'1', '\n'}, false, false), {std::string("1\0", 2), std::string(1, '\0')},
               "another first digit: bytes");
  expect_lines(std::string("0\n", 2), {"0"}, "a first zero digit in bytes");
}

TEST(Utf16Input, ASurrogateWithoutItsPartnerAndALastOddByteBecomeTheReplacementCharacter) {
  const std::string replacement = "\xEF\xBF\xBD";
  for (bool big : {false, true}) {
    const char* what = big ? "big-endian" : "little-endian";
    expect_lines(utf16({0xD800, 'a', '\n', 0xDC00, 'b', '\n', 0xDBFF}, big),
                 {replacement + "a", replacement + "b", replacement}, what);
    expect_lines(utf16({0xDE00, 0xD83D, 0xDE00, 0xD83D}, big), {replacement + "\xF0\x9F\x98\x80" + replacement}, what);
    expect_lines(utf16({'a', 'b'}, big) + "c", {"ab" + replacement}, what);
    expect_lines(utf16({0}, big), {std::string(1, '\0')}, what);  // bytes are bytes, NUL too
  }
}

TEST(Utf16Input, OtherFilesAreReadAsBytes) {
  expect_lines("", {}, "empty");
  expect_lines(utf16({}, false), {}, "a mark alone");
  expect_lines("\xFF", {"\xFF"}, "half a mark");
  expect_lines("\xFE", {"\xFE"}, "half a mark");
  expect_lines("\xFF\xFF\n\xFE", {"\xFF\xFF", "\xFE"}, "no mark");
  expect_lines(
      "\xEF\xBB\xBF"
      "0 HEAD\r\n",
      {"\xEF\xBB\xBF"
       "0 HEAD"},
      "a UTF-8 mark is the line's");
  expect_lines("a\n" + utf16({'b'}, false),
               {"a",
                "\xFF\xFE"
                "b" +
                    std::string(1, '\0')},
               "a mark after the start");
}

}  // namespace
}  // namespace lum::testing
