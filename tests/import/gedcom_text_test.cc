#include "import/gedcom_text.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace lum::testing {
namespace {

// The fast compare must agree with memcmp for every count it has a path for
// and a difference at any position, the first and last bytes included.
TEST(SameBytes, AgreesWithMemcmpForEveryLengthAndDifference) {
  const std::string base = "0123456789abcdefgh";
  for (std::size_t n = 0; n <= 17; ++n) {
    EXPECT_TRUE(same_bytes(base.data(), std::string(base).data(), n)) << n;
    for (std::size_t at = 0; at < n; ++at) {
      std::string other = base;
      other[at] = '#';
      EXPECT_EQ(same_bytes(base.data(), other.data(), n), std::memcmp(base.data(), other.data(), n) == 0)
          << "length " << n << ", difference at " << at;
      EXPECT_FALSE(same_bytes(base.data(), other.data(), n)) << "length " << n << ", difference at " << at;
    }
  }
}

}  // namespace
}  // namespace lum::testing
