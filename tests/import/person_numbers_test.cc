#include "import/person_numbers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lum::testing {
namespace {

// The table after both passes have handed it the cross-references.
PersonNumbers numbered(const std::vector<std::string>& xrefs) {
  PersonNumbers numbers;
  for (const std::string& xref : xrefs) numbers.note(xref);
  if (numbers.may_collide()) {
    for (const std::string& xref : xrefs) numbers.collect(xref);
  }
  numbers.finish_collecting();
  return numbers;
}

TEST(PersonNumbers, RenumbersOnlyWhenDistinctCrossReferencesShareANumber) {
  struct Case {
    std::vector<std::string> xrefs;
    bool renumbered;
  };
  const Case cases[] = {
      {{"@I1@", "@I2@", "@I999999@"}, false},
      {{"@I1@", "@I1@"}, false},                  // one individual on two lines
      {{"@I1@", "@P1@"}, true},
      {{"@I1234567@", "@I1234568@"}, true},      // the field keeps six digits
      {{"@IA@", "@IB@"}, true},                  // both "000000"
      {{"@I1x@", "@P1x@"}, true},                // not digits either
      {{"@I1x@", "@I1y@", "@I1x@"}, false},
      {{"@I\xC3\xA9\xC3\xA9\xC3\xA9@", "@I\xC3\xA9\xC3\xA9\xC3\xA9x@"}, true},  // the same six bytes
      {{"@I12345\xC3\xA9@", "@I12345@"}, false},  // five digits where the cut left out a character
      {{"@I12345\xC3\xA9@", "@I12345\xC3\xA8@"}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(numbered(c.xrefs).renumbered(), c.renumbered) << c.xrefs.front() << " " << c.xrefs.back();
  }
}

TEST(PersonNumbers, InTheOrderOfEachCrossReferencesFirstLineByItsExactText) {
  PersonNumbers numbers = numbered({"@I1@", "@P1@", "@I1@", "@X7@"});
  ASSERT_TRUE(numbers.renumbered());
  EXPECT_EQ(numbers.order_of("@I1@"), 1u);
  EXPECT_EQ(numbers.order_of("@P1@"), 2u);
  EXPECT_EQ(numbers.order_of("@X7@"), 3u);
  EXPECT_EQ(numbers.order_of("@i1@"), 0u);  // not in the table
  EXPECT_EQ(numbered({"@I1@", "@I2@"}).order_of("@I1@"), 0u);
}

}  // namespace
}  // namespace lum::testing
