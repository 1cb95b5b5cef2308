#include "platform/byte_words.h"

#include <string>

#include <gtest/gtest.h>

namespace lum {
namespace {

// Each test against the byte-by-byte answer, wherever in the word the byte
// stands and whatever stands around it (the borrow of a byte below marks
// falsely only after the first).
TEST(ByteWords, EachTestAgreesWithTheBytesOneByOne) {
  for (std::size_t place = 0; place < 8; ++place) {
    for (int value : {0x00, 0x0A, 0x0D, 0x13, 0x14, 0x20, 0x21, 0x7F, 0x80, 0xC3, 0xFF}) {
      for (char around : {'A', ' ', '\x01', '\x80'}) {
        std::string bytes(8, around);
        bytes[place] = static_cast<char>(value);
        const std::uint64_t word = load_word(bytes.data());
        for (int limit_value : {14, 0x21, 0x80}) {
          const auto limit = static_cast<unsigned char>(limit_value);
          std::size_t first = 8;
          for (std::size_t i = 0; i < 8 && first == 8; ++i) {
            if (static_cast<unsigned char>(bytes[i]) < limit) first = i;
          }
          const std::uint64_t marks = bytes_below(word, limit);
          EXPECT_EQ(marks != 0, first != 8) << place << " " << value << " " << limit_value;
          if (marks != 0 && std::endian::native == std::endian::little) {
            EXPECT_EQ(first_marked_byte(marks), first) << place << " " << value << " " << limit_value;
          }
        }
        const bool high = value >= 0x80 || static_cast<unsigned char>(around) >= 0x80;
        EXPECT_EQ(high_bits(word) != 0, high) << place << " " << value;
      }
    }
  }
}

TEST(ByteWords, SkipAsciiStopsAtTheFirstHighByteOrTheEnd) {
  for (std::size_t size : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 33u}) {
    const std::string ascii(size, 'a');
    EXPECT_EQ(skip_ascii(ascii, 0), size);
    for (std::size_t at = 0; at < size; ++at) {
      std::string bytes = ascii;
      bytes[at] = '\xE9';
      EXPECT_EQ(skip_ascii(bytes, 0), at) << size;
      EXPECT_EQ(skip_ascii(bytes, at + 1), size) << size;
    }
  }
}

}  // namespace
}  // namespace lum
