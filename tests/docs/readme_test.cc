/*
 * Takes pieces out of the README's text and compares them with fixed text or with the field
 * constants the program is compiled with. A layout travels from the marker comment through
 * layout_after, which turns table rows into names and numbers, to expect_layout, which compares
 * them with the constants one by one. A change to a record field therefore needs the same change
 * in the README table, and a new field also needs a line in the list here.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "datafile/record.h"
#include "docs/readme_text.h"
#include "support/command_output.h"

// The README shows the program: its screens, its record layouts and an
// exported file. These tests keep what it shows equal to what the program
// does.

namespace lum::testing {
namespace {

// The rows of the Markdown table after "<!-- marker -->": field name, offset, width.
struct LayoutRow {
  std::string name;
  // Counted from 0 at the start of the record, like Field's offset.
  std::size_t offset;
  std::size_t width;
};
// A missing marker gives no rows, which expect_layout then reports as a wrong size.
std::vector<LayoutRow> layout_after(const std::string& readme, const std::string& marker) {
  std::vector<LayoutRow> rows;
  std::size_t at = readme.find("<!-- " + marker + " -->\n");
  if (at == std::string::npos) return rows;
  std::vector<std::string> lines = lines_of(readme.substr(at));
  for (std::size_t i = 3; i < lines.size() && lines[i].rfind("| `", 0) == 0; ++i) {
    std::vector<std::string> cells;
    // Dropping the first bar makes the name cell 0: "| `Name` | 19 | 45 |" splits into " `Name` ",
    // " 19 " and " 45 ", and stoul skips the blanks before the numbers.
    std::istringstream cells_in(lines[i].substr(1));
    for (std::string cell; std::getline(cells_in, cell, '|');) cells.push_back(cell);
    if (cells.size() < 3) break;
    std::string name = cells[0].substr(cells[0].find('`') + 1);
    name.erase(name.find('`'));
    rows.push_back({name, std::stoul(cells[1]), std::stoul(cells[2])});
  }
  return rows;
}

void expect_layout(const std::vector<LayoutRow>& rows, const std::vector<std::pair<std::string, Field>>& fields) {
  // Stops here on a size mismatch, as the loop indexes both lists by the same number.
  ASSERT_EQ(rows.size(), fields.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].name, fields[i].first);
    EXPECT_EQ(rows[i].offset, fields[i].second.offset) << rows[i].name;
    EXPECT_EQ(rows[i].width, fields[i].second.width) << rows[i].name;
  }
}

TEST(Readme, StartsWithTheTwoQuickStartCommands) {
  std::string readme = read_text_file(kReadme);
  std::string quick_start = readme.substr(readme.find("## Quick start"));
  // The opening fence is followed by "sh", so the first bare fence before an empty line is the
  // closing one; the 4 keeps its three backquotes and line break.
  EXPECT_EQ(quick_start.substr(0, quick_start.find("```\n\n") + 4),
            "## Quick start\n\n```sh\n"
            "make run     # builds (the first time) and starts the program in this terminal\n"
            "make test    # builds and runs every test, then all of them again under ASan and UBSan\n"
            "```\n");
  EXPECT_EQ(readme.find("\n## "), readme.find("\n## Quick start")) << "Quick start is the first section";
}

TEST(Readme, RecordLayoutsAreTheDataFilesLayouts) {
  std::string readme = read_text_file(kReadme);
  using namespace header_field;
  expect_layout(layout_after(readme, "layout: header"),
                {{"Spare", kSpare}, {"RecordCount", kRecordCount}, {"Reserved", kReserved}, {"Title", kTitle}});
  using namespace event_field;
  // Both namespaces are open from here on, which works as long as the names used below exist in
  // just one of them.
  expect_layout(layout_after(readme, "layout: event"),
                {{"Reserved1", kReserved1},
                 {"Reserved2", kReserved2},
                 {"Name", kName},
                 {"Sex", kSex},
                 {"PersonNumber", kPersonNumber},
                 {"EventType", kEventType},
                 {"EventDate", kEventDate},
                 {"EventPlace", kEventPlace},
                 {"Relatives", kRelatives},
                 {"FatherNumber", kFatherNumber},
                 {"MotherNumber", kMotherNumber},
                 {"Reserved3", kReserved3},
                 {"Note", kNote}});
}

}  // namespace
}  // namespace lum::testing
