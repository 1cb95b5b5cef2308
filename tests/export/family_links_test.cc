#include "export/family_links.h"

#include <vector>

#include <gtest/gtest.h>

namespace lum {
namespace {

using Id = FamilyLinks::Id;
constexpr Id kNone = FamilyLinks::kNone;
using Ids = std::vector<Id>;

Ids ids(std::span<const Id> span) { return Ids(span.begin(), span.end()); }

// People 0-1 married (family 0), 2 married twice (families 1 and 2, a
// one-parent family first), 3 a lone wife (family 3); children 4 to 8.
TEST(FamilyLinks, EachClaimGoesToTheFirstFamilyOfItsParentsElseToOneMadeForThem) {
  FamilyLinks links;
  EXPECT_EQ(links.add_marriage({0, 1, 10}), 0u);
  EXPECT_EQ(links.add_marriage({2, kNone, 11}), 1u);
  EXPECT_EQ(links.add_marriage({2, kNone, 12}), 2u);
  EXPECT_EQ(links.add_marriage({kNone, 3, 13}), 3u);
  Id last = links.claim(4, 0, 1, kNone);
  EXPECT_EQ(links.claim(4, 0, 1, last), last) << "the same parents again add nothing";
  links.claim(5, 2, kNone, kNone);                    // the first of 2's one-parent families
  links.claim(6, 2, 3, kNone);                        // both one-parent families
  links.claim(7, 1, 0, kNone);                        // a pair in no marriage, the other way round: made
  links.claim(8, 1, 0, kNone);                        // ... once
  links.claim(8, 0, 1, links.claim(8, 1, 0, kNone));  // another claim: its first family keeps it once
  // Numbered anew: person k becomes 8 - k.
  Ids new_of;
  for (Id k = 0; k <= 8; ++k) new_of.push_back(8 - k);
  links.renumber(new_of);
  links.place(9);

  ASSERT_EQ(links.family_count(), 5u);
  EXPECT_EQ(links.marriage_family_count(), 4u);
  EXPECT_EQ(links.family(4).husband, 7u);
  EXPECT_EQ(links.family(4).wife, 8u);
  EXPECT_EQ(links.family(4).record, kNone);
  EXPECT_EQ(ids(links.children(0)), (Ids{4, 0}));
  EXPECT_EQ(ids(links.children(1)), (Ids{3, 2}));
  EXPECT_EQ(ids(links.children(2)), Ids{});
  EXPECT_EQ(ids(links.children(3)), (Ids{2}));
  EXPECT_EQ(ids(links.children(4)), (Ids{1, 0}));
  EXPECT_EQ(ids(links.child_of(0)), (Ids{0, 4})) << "in family order";
  EXPECT_EQ(ids(links.child_of(2)), (Ids{1, 3}));
  EXPECT_EQ(ids(links.spouse_in(6)), (Ids{1, 2}));
  EXPECT_EQ(ids(links.spouse_in(8)), (Ids{0, 4}));
  EXPECT_EQ(links.child_link_count(), 7u);
}

}  // namespace
}  // namespace lum
