#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "datafile/record.h"
#include "support/command_output.h"

// The README shows the program: its screens, its record layouts and an
// exported file. These tests keep what it shows equal to what the program
// does.

namespace lum::testing {
namespace {

namespace fs = std::filesystem;

const std::string kReadme = LUM_SOURCE_DIR "/README.md";

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string without_trailing_blanks(std::string line) {
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// The fenced block that follows the line "<!-- marker -->", without its fences.
std::string fenced_block_after(const std::string& readme, const std::string& marker) {
  std::size_t at = readme.find("<!-- " + marker + " -->\n");
  if (at == std::string::npos) return "<no marker " + marker + ">";
  std::size_t open = readme.find("```", at);
  std::size_t from = readme.find('\n', open) + 1;
  std::size_t close = readme.find("\n```", from - 1);
  if (open == std::string::npos || close == std::string::npos) return "<no block after " + marker + ">";
  return close < from ? "" : readme.substr(from, close - from + 1);
}

// The rows of the Markdown table after "<!-- marker -->": field name, offset, width.
struct LayoutRow {
  std::string name;
  std::size_t offset;
  std::size_t width;
};
std::vector<LayoutRow> layout_after(const std::string& readme, const std::string& marker) {
  std::vector<LayoutRow> rows;
  std::size_t at = readme.find("<!-- " + marker + " -->\n");
  if (at == std::string::npos) return rows;
  std::vector<std::string> lines = lines_of(readme.substr(at));
  for (std::size_t i = 3; i < lines.size() && lines[i].rfind("| `", 0) == 0; ++i) {
    std::vector<std::string> cells;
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

// The walkthrough taken again from the program under test, once for the suite.
class ReadmeCaptures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!program_available("tmux")) return;
    std::string pattern = (fs::temp_directory_path() / "lumconvert-readme-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    folder_ = new std::string(pattern);
    CommandResult result = run_command("bash " + shell_quoted(LUM_SOURCE_DIR "/scripts/capture-screens.sh") +
                                       " --binary " + shell_quoted(LUM_BINARY) + " --out " +
                                       shell_quoted(*folder_) + " 2>&1");
    script_status_ = result.status;
    script_output_ = new std::string(result.output);
  }
  static void TearDownTestSuite() {
    if (folder_ != nullptr) {
      std::error_code ignored;
      fs::remove_all(*folder_, ignored);
    }
    delete folder_;
    delete script_output_;
    folder_ = script_output_ = nullptr;
  }
  void SetUp() override {
    if (!program_available("tmux")) GTEST_SKIP() << "tmux is not installed";
    ASSERT_EQ(script_status_, 0) << "scripts/capture-screens.sh failed:\n" << *script_output_;
  }
  static std::string captured(const std::string& file) { return read_text_file(*folder_ + "/" + file); }

  static std::string* folder_;
  static std::string* script_output_;
  static int script_status_;
};
std::string* ReadmeCaptures::folder_ = nullptr;
std::string* ReadmeCaptures::script_output_ = nullptr;
int ReadmeCaptures::script_status_ = -1;

TEST_F(ReadmeCaptures, AreWhatTheProgramDraws) {
  std::string readme = read_text_file(kReadme);
  for (const char* screen : {"title", "menu", "import", "export"}) {
    EXPECT_EQ(fenced_block_after(readme, std::string("capture: ") + screen), captured(std::string(screen) + ".txt"))
        << "README.md's " << screen << " screen differs from the program's; "
        << "scripts/capture-screens.sh --update-readme takes it again";
  }
}

// The excerpt's lines stand in the exported file in the same order, one after
// the other; "..." in the excerpt skips lines, and the "1 DATE" line (the day
// of the export) matches any date.
TEST_F(ReadmeCaptures, GedcomExcerptIsWhatTheExportWrites) {
  std::vector<std::string> excerpt = lines_of(fenced_block_after(read_text_file(kReadme), "excerpt: export"));
  std::vector<std::string> exported = lines_of(captured("family.GED"));
  ASSERT_FALSE(excerpt.empty());
  std::size_t next = 0;
  bool gap = true;
  for (const std::string& line : excerpt) {
    if (line == "...") {
      gap = true;
      continue;
    }
    auto matches = [&](const std::string& written) {
      std::string text = without_trailing_blanks(written);
      return line.rfind("1 DATE ", 0) == 0 ? text.rfind("1 DATE ", 0) == 0 : text == line;
    };
    if (gap) {
      while (next < exported.size() && !matches(exported[next])) ++next;
    }
    ASSERT_LT(next, exported.size()) << "not in the export where the README shows it: " << line;
    EXPECT_TRUE(matches(exported[next])) << "README shows \"" << line << "\", the export wrote \""
                                         << exported[next] << "\"";
    ++next;
    gap = false;
  }
}

}  // namespace
}  // namespace lum::testing
