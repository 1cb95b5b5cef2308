#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "datafile/record.h"
#include "docs/readme_text.h"
#include "support/command_output.h"

// The README and the documents in docs/ show the program: its screens, its
// record layouts and an exported file. These tests keep what they show equal
// to what the program does, and their links pointing somewhere.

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

// The sections a newcomer looks for, under the names the other documents link to.
TEST(Readme, HasTheSectionsOfAUsersGuide) {
  std::set<std::string> headings;
  for (const std::string& line : lines_of(read_text_file(kReadme))) {
    if (line.rfind("## ", 0) == 0) headings.insert(line.substr(3));
  }
  for (const char* section : {"Quick start", "Install", "A walkthrough", "Commands for scripts",
                              "What the program protects", "What the data file cannot hold"}) {
    EXPECT_EQ(headings.count(section), 1u) << "README.md has no section \"" << section << "\"";
  }
}

// A heading's anchor as the usual Markdown renderers make it: lower case,
// blanks as hyphens, other punctuation left out.
std::string anchor_of(const std::string& heading) {
  std::string anchor;
  for (unsigned char c : heading) {
    if (std::isalnum(c) || c == '-' || c == '_' || c >= 0x80) {
      anchor += static_cast<char>(std::tolower(c));
    } else if (c == ' ') {
      anchor += '-';
    }
  }
  return anchor;
}

std::set<std::string> anchors_of(const std::string& path) {
  std::set<std::string> anchors;
  bool in_code = false;
  for (const std::string& line : lines_of(read_text_file(path))) {
    if (line.rfind("```", 0) == 0) in_code = !in_code;
    if (in_code) continue;
    std::size_t hashes = line.find_first_not_of('#');
    if (hashes > 0 && hashes != std::string::npos && line[hashes] == ' ') {
      anchors.insert(anchor_of(line.substr(hashes + 1)));
    }
  }
  return anchors;
}

// Every relative link of the README, the changelog and the documents names a
// file of the sources, and a link to a section names a heading of that file.
TEST(Readme, LinksOfTheDocumentsLeadToFilesAndSections) {
  namespace fs = std::filesystem;
  std::vector<fs::path> documents = {LUM_SOURCE_DIR "/README.md", LUM_SOURCE_DIR "/CHANGELOG.md"};
  for (const auto& entry : fs::directory_iterator(LUM_SOURCE_DIR "/docs")) {
    if (entry.path().extension() == ".md") documents.push_back(entry.path());
  }
  const std::regex link(R"(\]\(([^)\s]+)\))");
  int links = 0;
  for (const fs::path& document : documents) {
    std::string text = read_text_file(document.string());
    for (auto it = std::sregex_iterator(text.begin(), text.end(), link); it != std::sregex_iterator(); ++it) {
      std::string target = (*it)[1];
      if (target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0) continue;
      ++links;
      std::size_t hash = target.find('#');
      fs::path file = hash == 0 ? document : document.parent_path() / target.substr(0, hash);
      ASSERT_TRUE(fs::exists(file)) << document.filename() << " links to " << target << ", which is not there";
      if (hash != std::string::npos) {
        EXPECT_EQ(anchors_of(file.string()).count(target.substr(hash + 1)), 1u)
            << document.filename() << " links to " << target << ": no such heading in " << file.filename();
      }
    }
  }
  EXPECT_GT(links, 5);
}

TEST(Readme, RecordLayoutsAreTheDataFilesLayouts) {
  std::string readme = read_text_file(kFormatsDoc);
  using namespace header_field;
  expect_layout(layout_after(readme, "layout: header"),
                {{"Spare", kSpare}, {"RecordCount", kRecordCount}, {"Reserved", kReserved}, {"Title", kTitle}});
  using namespace event_field;
  expect_layout(layout_after(readme, "layout: event"), {{"Reserved1", kReserved1},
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
