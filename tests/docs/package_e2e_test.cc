#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "docs/installed_tree.h"
#include "support/command_output.h"
#include "support/temporary_folder.h"

// The Debian package a packager makes with `cpack -G DEB` in the build tree,
// checked as Debian checks packages.

namespace lum::testing {
namespace {

namespace fs = std::filesystem;

TEST(DebianPackage, HoldsTheStrippedProgramItsManualPageAndCopyrightAndLintianFindsNoError) {
  for (auto [program, package] : {std::pair{"cpack", "cmake"}, std::pair{"dpkg-shlibdeps", "dpkg-dev"},
                                  std::pair{"file", "file"}, std::pair{"lintian", "lintian"}}) {
    if (!program_available(program)) GTEST_SKIP() << missing_program_message(program, package);
  }
  TemporaryFolder out("lumpackage");
  CommandResult made = run_command("cpack -G DEB --config " + shell_quoted(build_tree() + "/CPackConfig.cmake") +
                                   " -B " + shell_quoted(out.path().string()) + " 2>&1");
  ASSERT_EQ(made.status, 0) << made.output;
  fs::path deb;
  for (const fs::directory_entry& entry : fs::directory_iterator(out.path())) {
    if (entry.path().extension() == ".deb") deb = entry.path();
  }
  ASSERT_FALSE(deb.empty()) << made.output;

  CommandResult control = run_command("dpkg-deb -f " + shell_quoted(deb.string()) + " Package Depends");
  EXPECT_NE(control.output.find("Package: lumconvert\n"), std::string::npos) << control.output;
  EXPECT_NE(control.output.find("libncursesw6"), std::string::npos) << control.output;
  CommandResult contents = run_command("dpkg-deb -c " + shell_quoted(deb.string()));
  for (const char* file :
       {" ./usr/bin/lumconvert\n", " ./usr/share/man/man1/lumconvert.1.gz\n", " ./usr/share/doc/lumconvert/copyright\n",
        " ./usr/share/doc/lumconvert/changelog.gz\n", " ./usr/share/doc/lumconvert/README.md\n",
        " ./usr/share/doc/lumconvert/docs/TROUBLESHOOTING.md\n"}) {
    EXPECT_NE(contents.output.find(file), std::string::npos) << file << " is not in:\n" << contents.output;
  }

  CommandResult lint = run_command("lintian --fail-on error " + shell_quoted(deb.string()) + " 2>&1");
  EXPECT_EQ(lint.status, 0) << lint.output;
  EXPECT_EQ(lint.output.find("\nE: "), std::string::npos) << lint.output;
}

// The package made with cpack in `folder`, as its bytes; "" when none was made.
std::string package_made_in(const fs::path& folder, const std::string& environment) {
  CommandResult made =
      run_command(environment + " cpack -G DEB --config " + shell_quoted(build_tree() + "/CPackConfig.cmake") + " -B " +
                  shell_quoted(folder.string()) + " >/dev/null 2>&1");
  if (made.status != 0) return "";
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".deb") return read_text_file(entry.path().string());
  }
  return "";
}

// With SOURCE_DATE_EPOCH two builds of the package are the same bytes, even
// when the files in the build tree were written again in between.
TEST(DebianPackage, TwoBuildsWithSourceDateEpochAreIdentical) {
  for (auto [program, package] : {std::pair{"cpack", "cmake"}, std::pair{"dpkg-shlibdeps", "dpkg-dev"}}) {
    if (!program_available(program)) GTEST_SKIP() << missing_program_message(program, package);
  }
  TemporaryFolder first("lumpackage");
  TemporaryFolder second("lumpackage");
  const std::string epoch = "SOURCE_DATE_EPOCH=1767225600";
  const std::string one = package_made_in(first.path(), epoch);
  ASSERT_FALSE(one.empty());
  // A second later, with the manual page written again, as a rebuild would.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  fs::last_write_time(build_tree() + "/lumconvert.1.gz", fs::file_time_type::clock::now());
  EXPECT_TRUE(one == package_made_in(second.path(), epoch)) << "the two packages differ";
}

// `make package_source` (cpack's source package) holds the sources alone:
// no build tree, no git folder.
TEST(SourcePackage, HoldsTheSourcesAlone) {
  if (!program_available("cpack")) GTEST_SKIP() << missing_program_message("cpack", "cmake");
  TemporaryFolder out("lumsource");
  CommandResult made = run_command("cpack --config " + shell_quoted(build_tree() + "/CPackSourceConfig.cmake") +
                                   " -B " + shell_quoted(out.path().string()) + " 2>&1");
  ASSERT_EQ(made.status, 0) << made.output;
  CommandResult listed = run_command("tar tzf " + shell_quoted(out.path().string()) + "/lumconvert-*.tar.gz");
  ASSERT_EQ(listed.status, 0) << listed.output;
  std::istringstream lines(listed.output);
  std::set<std::string> top;
  for (std::string line; std::getline(lines, line);) {
    std::size_t slash = line.find('/');
    std::size_t next = line.find('/', slash + 1);
    if (slash != std::string::npos)
      top.insert(line.substr(slash + 1, next == std::string::npos ? next : next - slash - 1));
  }
  for (const char* part : {"CMakeLists.txt", "src", "tests", "README.md", "LICENSE"}) {
    EXPECT_EQ(top.count(part), 1u) << part << " is missing";
  }
  for (const std::string& part : top) {
    EXPECT_NE(part.rfind("build", 0), 0u) << part << " is a build tree";
    EXPECT_NE(part, ".git");
  }
}

// `make dist` is git archive with packaging/source-version filled in: a
// tree unpacked from it knows the commit it came from.
TEST(SourcePackage, AnArchiveOfTheCommitKnowsItsVersion) {
  if (!program_available("git")) GTEST_SKIP() << missing_program_message("git", "git");
  const std::string git = "git -C " + shell_quoted(LUM_SOURCE_DIR) + " ";
  if (run_command(git + "rev-parse --show-toplevel >/dev/null 2>&1").status != 0) {
    GTEST_SKIP() << "the sources are not a git checkout";
  }
  TemporaryFolder out("lumdist");
  const std::string folder = shell_quoted(out.path().string());
  CommandResult unpacked = run_command(git + "archive HEAD | tar -x -C " + folder + " 2>&1");
  ASSERT_EQ(unpacked.status, 0) << unpacked.output;
  CommandResult archived = run_command("cmake -P " + folder + "/packaging/version.cmake 2>&1");
  CommandResult checkout = run_command("cmake -P " + shell_quoted(LUM_SOURCE_DIR "/packaging/version.cmake") + " 2>&1");
  ASSERT_EQ(archived.status, 0) << archived.output;
  EXPECT_EQ(archived.output, checkout.output);
  EXPECT_NE(archived.output.find('.'), std::string::npos) << archived.output;
  EXPECT_EQ(archived.output.find("unknown"), std::string::npos) << archived.output;
}

// `make dist` writes its archive into the build folder, never beside the
// sources where git would show it.
TEST(SourcePackage, MakeDistWritesItsArchiveIntoTheBuildFolder) {
  if (!program_available("git")) GTEST_SKIP() << missing_program_message("git", "git");
  if (!program_available("make")) GTEST_SKIP() << missing_program_message("make", "make");
  if (run_command("git -C " + shell_quoted(LUM_SOURCE_DIR) + " rev-parse --show-toplevel >/dev/null 2>&1").status !=
      0) {
    GTEST_SKIP() << "the sources are not a git checkout";
  }
  TemporaryFolder out("lumdist");
  CommandResult made = run_command("make -s --no-print-directory -C " + shell_quoted(LUM_SOURCE_DIR) +
                                   " dist BUILD=" + shell_quoted(out.path().string()) + " 2>&1");
  ASSERT_EQ(made.status, 0) << made.output;
  const std::string version = run_command("cmake -P " + shell_quoted(LUM_SOURCE_DIR "/packaging/version.cmake")).output;
  const std::string name = "lumconvert-" + version.substr(0, version.find('\n'));
  const fs::path archive = out.path() / (name + ".tar.gz");
  EXPECT_EQ(made.output, archive.string() + "\n");
  CommandResult listed = run_command("tar -tzf " + shell_quoted(archive.string()) + " 2>&1");
  ASSERT_EQ(listed.status, 0) << listed.output;
  EXPECT_NE(listed.output.find(name + "/CMakeLists.txt\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(fs::path(LUM_SOURCE_DIR) / (name + ".tar.gz")));
}

}  // namespace
}  // namespace lum::testing
