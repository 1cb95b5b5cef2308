#include "platform/buffered_line_reader.h"

#include <algorithm>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

namespace lum::testing {
namespace {

// Bytes from a string, handed out `buffer_size` at a time.
class StringReader : public BufferedLineReader {
 public:
  StringReader(std::string bytes, std::size_t buffer_size)
      : BufferedLineReader(buffer_size), bytes_(std::move(bytes)) {}
  ErrorCode close() override { return error_code::kNone; }

 protected:
  ErrorCode fill(char* buffer, std::size_t capacity, std::size_t& got) override {
    got = std::min(capacity, bytes_.size() - offset_);
    std::memcpy(buffer, bytes_.data() + offset_, got);
    offset_ += got;
    return error_code::kNone;
  }

 private:
  std::string bytes_;
  std::size_t offset_ = 0;
};

// The lines as the rule states them, split without any buffer.
std::vector<std::string> reference_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", i);
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(i));
      break;
    }
    lines.push_back(bytes.substr(i, end - i));
    i = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

// Reads every line, in place or copied as `in_place` says for each read.
std::vector<std::string> read_all(StringReader& reader, const std::function<bool(std::size_t)>& in_place) {
  std::vector<std::string> lines;
  while (!reader.at_end()) {
    if (in_place(lines.size())) {
      std::string_view view;
      EXPECT_EQ(reader.read_line(view), error_code::kNone);
      lines.emplace_back(view);
    } else {
      std::string line;
      EXPECT_EQ(reader.read_line(line), error_code::kNone);
      lines.push_back(line);
    }
  }
  std::string_view past;
  EXPECT_EQ(reader.read_line(past), error_code::kInputPastEndOfFile);
  return lines;
}

// Every buffer size from 1 puts each line end, and a CR LF's two halves, at
// every place of a buffer: as its last byte, across two fills, at the start.
TEST(BufferedLineReaderTest, LinesInPlaceMatchTheRuleAtEveryBufferBoundary) {
  std::vector<std::string> texts = {"a\r\nbc\r\n", "a\rb\r", "ab\ncd\n", "a\r\n\r\nb", "a\n\rb",  "\r",
                                    "\r\n",        "\n\n",   "abc",      "",           "x\r\r\ny"};
  std::mt19937 random(7);
  for (int i = 0; i < 300; ++i) {
    std::string text;
    std::size_t length = random() % 40;
    for (std::size_t k = 0; k < length; ++k) text.push_back("ab\r\n"[random() % 4]);
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    for (std::size_t buffer = 1; buffer <= 9; ++buffer) {
      SCOPED_TRACE(::testing::Message() << "buffer " << buffer << ", text " << ::testing::PrintToString(text));
      StringReader in_place(text, buffer);
      EXPECT_EQ(read_all(in_place, [](std::size_t) { return true; }), reference_lines(text));
      StringReader mixed(text, buffer);
      EXPECT_EQ(read_all(mixed, [](std::size_t n) { return n % 2 == 0; }), reference_lines(text));
    }
  }
}

// Lines of every length up to 80 bytes put each line end at every place of
// the 16- and 32-byte blocks that the search tests at once, in buffers that
// hold many lines.
TEST(BufferedLineReaderTest, LinesOfEveryLengthEndWhereTheRuleEndsThem) {
  std::mt19937 random(11);
  std::string text;
  for (int repeat = 0; repeat < 4; ++repeat) {
    for (std::size_t length = 0; length <= 80; ++length) {
      for (std::size_t k = 0; k < length; ++k) text.push_back(static_cast<char>('a' + random() % 26));
      text += std::string_view("\r\n\n\r").substr(random() % 3, 1 + random() % 2);
    }
  }
  for (std::size_t buffer : {33, 64, 1000, 64 * 1024}) {
    SCOPED_TRACE(::testing::Message() << "buffer " << buffer);
    StringReader in_place(text, buffer);
    EXPECT_EQ(read_all(in_place, [](std::size_t) { return true; }), reference_lines(text));
  }
}

// A line may be kMaxLineLength bytes long, whatever the buffer: one byte
// more, with or without a line end after it, is kOutOfStringSpace, and the
// line is not handed out.
TEST(BufferedLineReaderTest, ALineLongerThanTheLimitIsOutOfStringSpace) {
  const std::string at_limit(kMaxLineLength, 'x');
  for (std::size_t buffer : {std::size_t{4096}, std::size_t{64 * 1024}, 2 * kMaxLineLength}) {
    SCOPED_TRACE(::testing::Message() << "buffer " << buffer);
    StringReader fits("a\r\n" + at_limit + "\r\nb", buffer);
    EXPECT_EQ(read_all(fits, [](std::size_t) { return true; }), (std::vector<std::string>{"a", at_limit, "b"}));
    for (const std::string& text : {"a\r\n" + at_limit + "x\r\nb", at_limit + "x"}) {
      StringReader over(text, buffer);
      std::string_view line;
      if (text.front() == 'a') {
        ASSERT_EQ(over.read_line(line), error_code::kNone);
      }
      EXPECT_EQ(over.read_line(line), error_code::kOutOfStringSpace);
      EXPECT_TRUE(line.empty());
    }
  }
}

}  // namespace
}  // namespace lum::testing
