#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "docs/readme_text.h"
#include "support/command_output.h"

// The README's walkthrough screens and the GEDCOM excerpt of docs/FORMATS.md,
// taken again from the real program in tmux.

namespace lum::testing {
namespace {

namespace fs = std::filesystem;

// The walkthrough taken again from the program under test, once for the suite.
class ReadmeCaptures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!program_available("tmux")) return;
    std::string pattern = (fs::temp_directory_path() / "lumconvert-readme-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    folder_ = new std::string(pattern);
    CommandResult result =
        run_command("bash " + shell_quoted(LUM_SOURCE_DIR "/scripts/capture-screens.sh") + " --binary " +
                    shell_quoted(LUM_BINARY) + " --out " + shell_quoted(*folder_) + " 2>&1");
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
    if (!program_available("tmux")) GTEST_SKIP() << missing_program_message("tmux", "tmux");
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
  std::vector<std::string> excerpt = lines_of(fenced_block_after(read_text_file(kFormatsDoc), "excerpt: export"));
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
    ASSERT_LT(next, exported.size()) << "not in the export where docs/FORMATS.md shows it: " << line;
    EXPECT_TRUE(matches(exported[next])) << "docs/FORMATS.md shows \"" << line << "\", the export wrote \""
                                         << exported[next] << "\"";
    ++next;
    gap = false;
  }
}

}  // namespace
}  // namespace lum::testing
