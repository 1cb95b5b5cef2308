#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "docs/installed_tree.h"
#include "support/command_output.h"
#include "support/temporary_folder.h"

namespace lum::testing {
namespace {

namespace fs = std::filesystem;

// What `make install` puts under a prefix: the program, its manual page
// compressed, the copyright and changelog a package carries, the README and
// its documents.
void expect_installed_files(const fs::path& prefix) {
  fs::path binary = prefix / "bin" / "lumconvert";
  ASSERT_TRUE(fs::is_regular_file(binary)) << binary;
  EXPECT_NE(fs::status(binary).permissions() & fs::perms::owner_exec, fs::perms::none);
  fs::path manual_page = prefix / "share/man/man1/lumconvert.1.gz";
  ASSERT_TRUE(fs::is_regular_file(manual_page)) << manual_page;
  EXPECT_EQ(run_command("gzip -dc " + shell_quoted(manual_page.string())).output,
            read_text_file(build_tree() + "/lumconvert.1"));
  EXPECT_EQ(read_text_file((prefix / "share/doc/lumconvert/copyright").string()),
            read_text_file(LUM_SOURCE_DIR "/packaging/copyright"));
  // The licence's text is where --version says it is.
  const std::string version = run_command(shell_quoted(binary.string()) + " --version").output;
  std::smatch named;
  ASSERT_TRUE(std::regex_search(version, named, std::regex("its text is installed as ([^ ]+)\\.\n"))) << version;
  EXPECT_EQ(read_text_file((prefix / named[1].str()).string()), read_text_file(LUM_SOURCE_DIR "/packaging/copyright"));
  // The README and the documents it links to, as in the sources.
  EXPECT_EQ(read_text_file((prefix / "share/doc/lumconvert/README.md").string()),
            read_text_file(LUM_SOURCE_DIR "/README.md"));
  for (const auto& entry : fs::directory_iterator(LUM_SOURCE_DIR "/docs")) {
    if (entry.path().extension() != ".md") continue;
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/doc/lumconvert/docs" / entry.path().filename()))
        << entry.path().filename();
  }
  // The changelog in Debian's form: an entry for each version CHANGELOG.md
  // has released, newest first.
  std::string changelog =
      run_command("gzip -dc " + shell_quoted((prefix / "share/doc/lumconvert/changelog.gz").string())).output;
  std::istringstream headings(read_text_file(LUM_SOURCE_DIR "/CHANGELOG.md"));
  const std::regex released(R"(## ([0-9][^ ]*) \(\d{4}-\d\d-\d\d\))");
  std::size_t last = 0;
  int versions = 0;
  for (std::string line; std::getline(headings, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, released)) continue;
    std::size_t at = changelog.find("lumconvert (" + m[1].str() + ") unstable; urgency=medium\n");
    ASSERT_NE(at, std::string::npos) << "no entry for " << m[1] << " in:\n" << changelog;
    EXPECT_TRUE(versions == 0 ? at == 0 : at > last) << m[1];
    last = at;
    ++versions;
  }
  EXPECT_GT(versions, 0);
  EXPECT_NE(changelog.find("\n -- "), std::string::npos) << changelog;
}

TEST(Install, PutsTheProgramAndItsManualPageUnderThePrefix) {
  if (!program_available("cmake")) GTEST_SKIP() << missing_program_message("cmake", "cmake");
  TemporaryFolder prefix;
  CommandResult result = install_build_tree(prefix.path().string());
  ASSERT_EQ(result.status, 0) << result.output;
  expect_installed_files(prefix.path());
}

// A stripped program has no symbol table left.
TEST(Install, StripsTheProgram) {
  if (!program_available("cmake")) GTEST_SKIP() << missing_program_message("cmake", "cmake");
  if (!program_available("readelf")) GTEST_SKIP() << missing_program_message("readelf", "binutils");
  TemporaryFolder prefix;
  ASSERT_EQ(install_build_tree(prefix.path().string()).status, 0);
  CommandResult sections = run_command("readelf -S -W " + shell_quoted((prefix.path() / "bin/lumconvert").string()));
  ASSERT_EQ(sections.status, 0) << sections.output;
  EXPECT_NE(sections.output.find(".text"), std::string::npos) << sections.output;
  EXPECT_EQ(sections.output.find(".symtab"), std::string::npos) << "the installed program is not stripped";
}

// A packager's staged install: DESTDIR reaches cmake --install (which `make
// install` runs) and puts every file under it.
TEST(Install, HonoursDestdir) {
  if (!program_available("cmake")) GTEST_SKIP() << missing_program_message("cmake", "cmake");
  TemporaryFolder staging;
  CommandResult result = install_build_tree("/usr/local", staging.path().string());
  ASSERT_EQ(result.status, 0) << result.output;
  expect_installed_files(staging.path() / "usr/local");
}

}  // namespace
}  // namespace lum::testing
