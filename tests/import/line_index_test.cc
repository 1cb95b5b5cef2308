#include "import/line_index.h"

#include <stdexcept>

#include <gtest/gtest.h>

namespace lum::testing {
namespace {

// The table is built at the first look-up; a line added later would be
// missing from it, so adding one then is refused.
TEST(LineIndex, RefusesALineAddedAfterTheFirstLookUp) {
  LineIndex index;
  index.add_line("@I1@");
  index.add_line("1 NAME One");
  EXPECT_EQ(index.find("1 NAME One", 0).line, 1u);
  EXPECT_THROW(index.add_line("@I2@"), std::logic_error);
  EXPECT_EQ(index.line_count(), 2u);
}

}  // namespace
}  // namespace lum::testing
