/*
 * Packs the existing build tree into a temporary folder, then questions the one resulting package
 * from three sides: its control fields, its list of files and lintian's verdict. Each step works
 * on the .deb found after cpack, so a failed or empty packing ends the test early with cpack's
 * output.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
    // The package is found by its extension, so the test does not depend on the version or
    // architecture in its file name.
    if (entry.path().extension() == ".deb") deb = entry.path();
  }
  ASSERT_FALSE(deb.empty()) << made.output;

  // With two fields asked for, dpkg-deb puts each field's name before its value, which the search
  // for "Package: " relies on.
  CommandResult control = run_command("dpkg-deb -f " + shell_quoted(deb.string()) + " Package Depends");
  EXPECT_NE(control.output.find("Package: lumconvert\n"), std::string::npos) << control.output;
  EXPECT_NE(control.output.find("libncursesw6"), std::string::npos) << control.output;
  CommandResult contents = run_command("dpkg-deb -c " + shell_quoted(deb.string()));
  // The blank in front and the line break behind make each path match whole, up to the end of its
  // line.
  for (const char* file : {" ./usr/bin/lumconvert\n", " ./usr/share/man/man1/lumconvert.1.gz\n",
                           " ./usr/share/doc/lumconvert/copyright\n", " ./usr/share/doc/lumconvert/changelog.gz\n"}) {
    EXPECT_NE(contents.output.find(file), std::string::npos) << file << " is not in:\n" << contents.output;
  }

  // Errors alone decide the exit status here; lintian's warnings do not fail the test.
  CommandResult lint = run_command("lintian --fail-on error " + shell_quoted(deb.string()) + " 2>&1");
  EXPECT_EQ(lint.status, 0) << lint.output;
  EXPECT_EQ(lint.output.find("\nE: "), std::string::npos) << lint.output;
}

}  // namespace
}  // namespace lum::testing
