#include "export/event_classification.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/export_fixtures.h"

namespace lum::testing {
namespace {

// The rows of the table whose test an EventType field passes.
std::vector<int> matching_rows(std::string_view event_type) {
  std::string field = pad(event_type, 12);
  std::vector<int> rows;
  for (std::size_t i = 0; i < kClassificationTests.size(); ++i) {
    // Rows are numbered from 1, so index 0 is reported as row 1.
    if (matches(kClassificationTests[i], field)) rows.push_back(static_cast<int>(i) + 1);
  }
  return rows;
}

TEST(Classification, EverySpellingOfTheTableMatchesItsRowAlone) {
  struct Case {
    std::string_view type;
    int row;
  };
  const Case cases[] = {
      {"BIRTH", 1},       {"Birth", 1},       {"birth", 1},  {"BORN", 2},     {"Born in", 2},  {"born", 2},
      {"CHRISTENING", 3}, {"Christening", 3}, {"chr", 3},    {"BLESSING", 4}, {"Blessing", 4}, {"ble", 4},
      {"DEATH", 5},       {"Death", 5},       {"dea", 5},    {"DIED", 6},     {"Died", 6},     {"died", 6},
      {"BURIAL", 7},      {"Buried", 7},      {"burial", 7}, {"MARRIAGE", 8}, {"Married", 8},  {"mar", 8},
  };
  for (const Case& c : cases) EXPECT_EQ(matching_rows(c.type), std::vector<int>{c.row}) << c.type;
}

TEST(Classification, OtherSpellingsMatchNothing) {
  const std::string zero_bytes(12, '\0');
  for (std::string_view type :
       {std::string_view("BAPTISM"), std::string_view("RESIDENCE"), std::string_view("bIRTH"),
        std::string_view("BiRTH"), std::string_view(" BIRTH"), std::string_view("BOR"), std::string_view("BOrN"),
        std::string_view("MArRIAGE"), std::string_view(""), std::string_view(zero_bytes)}) {
    EXPECT_EQ(matching_rows(type), std::vector<int>{}) << '"' << type << '"';
  }
}

}  // namespace
}  // namespace lum::testing
