/*
 * Reads the location constants out of the header's source text and looks each one up in the table
 * of the user documentation.
 */
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives an empty string, which the test rejects before it parses
// anything.
std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Every location number the program can show is listed for users, once,
// and the numbers ascend through the header as the blocks say.
TEST(LocationsDoc, ListsEveryLocationNumberOfTheProgram) {
  std::string header = slurp(LUM_SOURCE_DIR "/src/common/locations.h");
  std::string doc = slurp(LUM_SOURCE_DIR "/docs/LOCATIONS.md");
  ASSERT_FALSE(header.empty());
  ASSERT_FALSE(doc.empty());

  std::regex constant(R"(inline constexpr Location (k\w+)\{(\d+)\};)");
  std::set<int> seen;
  int previous = 0;
  for (auto it = std::sregex_iterator(header.begin(), header.end(), constant); it != std::sregex_iterator(); ++it) {
    std::string name = (*it)[1];
    int number = std::stoi((*it)[2]);
    EXPECT_TRUE(seen.insert(number).second) << "location " << number << " is used twice";
    EXPECT_GT(number, previous) << name << " does not ascend";
    previous = number;
    // Number and name must stand in the same row: 12 and kName match "| 12 | text `kName`", and
    // [^\n]* keeps the match from running into the next row.
    std::regex row("\\|\\s*" + std::to_string(number) + "\\s*\\|[^\\n]*`" + name + "`");
    EXPECT_TRUE(std::regex_search(doc, row)) << name << " (" << number << ") is missing from docs/LOCATIONS.md";
  }
  // If the pattern matched no declaration, the loop would check nothing and pass; this count
  // catches that.
  EXPECT_GT(seen.size(), 3u);
}

}  // namespace
