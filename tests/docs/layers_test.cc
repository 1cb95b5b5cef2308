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
// lists them: dependencies point downwards only.
const std::map<std::string, std::set<std::string>> kMayInclude = {
    {"platform", {"platform"}},
    {"common", {"common", "platform"}},
    {"datafile", {"datafile", "common", "platform"}},
    {"shell", {"shell", "common", "platform"}},
    {"import", {"import", "shell", "datafile", "common", "platform"}},
    {"export", {"export", "shell", "datafile", "common", "platform"}},
    {"app", {"app", "import", "export", "shell", "datafile", "common", "platform"}},
};

TEST(Layers, NoFolderIncludesOneAboveIt) {
  const fs::path src = fs::path(LUM_SOURCE_DIR) / "src";
  const std::regex include(R"(#include\s+"([^"/]+)/[^"]+")");
  int files = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const std::string folder = fs::relative(entry.path(), src).begin()->string();
    if (entry.path().parent_path() == src) {
      ADD_FAILURE() << entry.path().filename() << " stands in src/ outside every folder";
      continue;
    }
    auto allowed = kMayInclude.find(folder);
    ASSERT_NE(allowed, kMayInclude.end()) << "src/" << folder << " is a folder that the layers do not list";
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      EXPECT_TRUE(allowed->second.count(m[1].str()) != 0)
          << fs::relative(entry.path(), src).string() << " includes " << m[1].str() << "/";
    }
    ++files;
  }
  EXPECT_GT(files, 20);
}

}  // namespace
}  // namespace lum::testing
