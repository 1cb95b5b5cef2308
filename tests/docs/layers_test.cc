#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace lum::testing {
namespace {

namespace fs = std::filesystem;

// The folders of src/ and what each may include, as docs/ARCHITECTURE.md
// lists them: dependencies point downwards only. The layers, from the
// bottom: platform; common and datafile; import and export side by side; the
// menu's shell and the command line (app) side by side; main.
const std::map<std::string, std::set<std::string>> kMayInclude = {
    {"platform", {"platform"}},
    {"common", {"common", "platform"}},
    {"datafile", {"datafile", "common", "platform"}},
    {"import", {"import", "datafile", "common", "platform"}},
    {"export", {"export", "datafile", "common", "platform"}},
    {"shell", {"shell", "import", "export", "datafile", "common", "platform"}},
    {"app", {"app", "import", "export", "datafile", "common", "platform"}},
    {"main", {"app", "shell", "import", "export", "datafile", "common", "platform"}},
};

// The program's start and the composition of the menu stand above both front
// ends, though in app/.
const std::set<std::string> kMainFiles = {"app/main.cc", "app/program.h", "app/program.cc"};

// What only the menu may know of: the screen, the keys and the terminal.
const std::set<std::string> kScreenHeaders = {"platform/screen.h", "platform/keyboard.h", "platform/terminal.h",
                                              "platform/screen_terminal.h", "platform/key_translation.h"};
const std::set<std::string> kMayUseTheScreen = {"platform", "shell", "main"};

TEST(Layers, NoFolderIncludesOneAboveIt) {
  const fs::path src = fs::path(LUM_SOURCE_DIR) / "src";
  const std::regex include(R"re(#include\s+"(([^"/]+)/[^"]+)")re");
  int files = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const std::string relative = fs::relative(entry.path(), src).generic_string();
    std::string folder = fs::relative(entry.path(), src).begin()->string();
    if (entry.path().parent_path() == src) {
      ADD_FAILURE() << entry.path().filename() << " stands in src/ outside every folder";
      continue;
    }
    if (kMainFiles.count(relative) != 0) folder = "main";
    auto allowed = kMayInclude.find(folder);
    ASSERT_NE(allowed, kMayInclude.end()) << "src/" << folder << " is a folder that the layers do not list";
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      EXPECT_TRUE(allowed->second.count(m[2].str()) != 0) << relative << " includes " << m[2].str() << "/";
      EXPECT_TRUE(kScreenHeaders.count(m[1].str()) == 0 || kMayUseTheScreen.count(folder) != 0)
          << relative << " includes " << m[1].str();
    }
    ++files;
  }
  EXPECT_GT(files, 20);
}

}  // namespace
}  // namespace lum::testing
