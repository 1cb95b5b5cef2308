#include "import/person_numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace lum::testing {
namespace {

// The table after both passes have handed it the cross-references.
PersonNumbers numbered(const std::vector<std::string>& xrefs) {
  PersonNumbers numbers;
  std::size_t line = 0;
  for (const std::string& xref : xrefs) numbers.note(xref, line++);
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
      {{"@I1@", "@I1@"}, false},  // one individual on two lines
      {{"@I1@", "@P1@"}, true},
      {{"@I1234567@", "@I1234568@"}, true},  // the field keeps six digits
      {{"@IA@", "@IB@"}, true},              // both "000000"
      {{"@I1x@", "@P1x@"}, true},            // not digits either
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

// Cross-references longer than the index holds in memory are told apart by
// every byte: these differ only next to their end.
TEST(PersonNumbers, LongCrossReferencesAreNumberedByTheirExactTextToo) {
  const std::string pad(2 * LineIndex::kLongLine, '-');
  const std::string i1 = "@I1" + pad + "@", p1 = "@P1" + pad + "@", i1_other = "@I1" + pad.substr(1) + "x@";
  PersonNumbers numbers = numbered({i1, p1, i1, i1_other});
  ASSERT_TRUE(numbers.renumbered());
  EXPECT_EQ(numbers.order_of(i1), 1u);
  EXPECT_EQ(numbers.order_of(p1), 2u);
  EXPECT_EQ(numbers.order_of(i1_other), 3u);
}

// Short cross-references are held whole in the table's slots, longer ones
// as lines: both number alike, and so does a table that pass 2 hands more
// (or longer) cross-references than pass 1 counted.
TEST(PersonNumbers, EveryWayOfHoldingTheCrossReferencesNumbersAlike) {
  struct Case {
    const char* what;
    std::vector<std::string> noted;      // pass 1
    std::vector<std::string> collected;  // pass 2
  };
  std::vector<std::string> many{"@P1@"};
  for (int n = 1; n <= 200; ++n) many.push_back("@I" + std::to_string(n) + "@");
  many.push_back("@I7@");
  const Case cases[] = {
      {"short", {"@I1@", "@P1@", "@I1@", "@X7@", ""}, {"@I1@", "@P1@", "@I1@", "@X7@", ""}},
      {"long",
       {"@I1@", "@P1@", "@I1@", "@X7@", "", "@I0000000001@"},
       {"@I1@", "@P1@", "@I1@", "@X7@", "", "@I0000000001@"}},
      {"more lines than pass 1's", {"@I1@", "@P1@"}, many},
      {"a longer one than pass 1's", {"@I1@", "@P1@"}, {"@I1@", "@P1@", "@I1@", "@I0000000001@", "@X7@", "@P1@"}},
  };
  for (const Case& c : cases) {
    PersonNumbers numbers;
    std::size_t line = 0;
    for (const std::string& xref : c.noted) numbers.note(xref, line++);
    ASSERT_TRUE(numbers.may_collide()) << c.what;
    for (const std::string& xref : c.collected) numbers.collect(xref);
    numbers.finish_collecting();
    ASSERT_TRUE(numbers.renumbered()) << c.what;
    std::vector<std::string> first_lines;
    for (const std::string& xref : c.collected) {
      if (std::find(first_lines.begin(), first_lines.end(), xref) == first_lines.end()) first_lines.push_back(xref);
    }
    // Looked up out of order and twice, as parents are.
    for (int round = 0; round < 2; ++round) {
      for (std::size_t n = first_lines.size(); n-- > 0;) {
        EXPECT_EQ(numbers.order_of(first_lines[n]), n + 1) << c.what << " " << first_lines[n];
      }
    }
    EXPECT_EQ(numbers.order_of("@I9999@"), 0u) << c.what;
    EXPECT_EQ(numbers.order_of("@I0000000002@"), 0u) << c.what;
    EXPECT_EQ(numbers.order_of(std::string("@I1@\0", 5)), 0u) << c.what;
  }
  // An empty cross-reference, a view of no bytes at all ("@ INDI" cut).
  PersonNumbers numbers;
  for (std::string_view xref : {std::string_view("@I1@"), std::string_view("@P1@"), std::string_view()}) {
    numbers.note(xref, PersonNumbers::kNoLine);
  }
  ASSERT_TRUE(numbers.may_collide());
  for (std::string_view xref : {std::string_view("@I1@"), std::string_view("@P1@"), std::string_view()})
    numbers.collect(xref);
  numbers.finish_collecting();
  EXPECT_EQ(numbers.order_of(std::string_view()), 3u);
}

// Pass 3 takes an individual's number from the sequence pass 2 collected
// and a parent's from where pass 2 found it in NAME.TMP: each must be the
// number a look-up by its text gives, also where FAM.TMP is not the file
// pass 2 wrote, and for a parent found on a name line.
TEST(PersonNumbers, NumbersInSequenceAndOfParentsFoundAreThoseOfTheirTexts) {
  const std::string pad(2 * LineIndex::kLongLine, '-');
  const std::vector<std::vector<std::string>> cases = {
      {"@I1@", "@P1@", "@I1@", "@X7@", "@P1@"},
      {"@I1@", "@P1@", "@I1" + pad + "@", "@I1@", "@X7@"},  // turns long on the way
      {"@I1" + pad + "@", "@P1" + pad + "@", "@I1" + pad + "@"},
  };
  for (const std::vector<std::string>& xrefs : cases) {
    for (bool same_family_index : {true, false}) {
      PersonNumbers numbers;
      // NAME.TMP: each cross-reference on line 2k, its name line after it.
      for (std::size_t k = 0; k < xrefs.size(); ++k) numbers.note(xrefs[k], 2 * k);
      ASSERT_TRUE(numbers.may_collide());
      // FAM.TMP: line 3k + 1 names the parent found on NAME.TMP line 2k, and
      // one more a name line (3 * size + 1).
      for (std::size_t k = 0; k < xrefs.size(); ++k) {
        numbers.collect(xrefs[k]);
        numbers.parent_found(3 * k + 1, 2 * k);
      }
      numbers.parent_found(3 * xrefs.size() + 1, 1);
      numbers.finish_collecting(3 * xrefs.size() + 2);
      ASSERT_TRUE(numbers.renumbered());
      numbers.pass_three_starts();
      numbers.family_index_read(3 * xrefs.size() + (same_family_index ? 2 : 3));
      for (std::size_t k = 0; k < xrefs.size(); ++k) {
        const std::uint32_t by_text = numbers.order_of(xrefs[k]);
        ASSERT_NE(by_text, 0u);
        EXPECT_EQ(numbers.order_of_next_individual(xrefs[k]), by_text) << k;
        EXPECT_EQ(numbers.order_of_parent(xrefs[k], 3 * k + 1), by_text) << k;
        EXPECT_EQ(numbers.order_of_parent(xrefs[k], PersonNumbers::kNoLine), by_text) << k;
      }
      EXPECT_EQ(numbers.order_of_parent("@X7@", 3 * xrefs.size() + 1), numbers.order_of("@X7@"));
      // Beyond the lines collected, a look-up again.
      EXPECT_EQ(numbers.order_of_next_individual("@P1@"), numbers.order_of("@P1@"));
    }
  }
}

}  // namespace
}  // namespace lum::testing
