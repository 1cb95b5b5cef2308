#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/command_output.h"
#include "support/temporary_folder.h"
#include "support/tmux_session.h"

namespace lum::testing {
namespace {

namespace fs = std::filesystem;

// The build tree that made the binary under test: the folder holding it.
const std::string kBuildDirectory = fs::path(LUM_BINARY).parent_path().string();

TEST(Install, PutsTheProgramAndItsManualPageUnderThePrefix) {
  if (!program_available("cmake")) GTEST_SKIP() << "cmake is not installed";
  TemporaryFolder prefix;
  CommandResult result = run_command("cmake --install " + shell_quoted(kBuildDirectory) + " --prefix " +
                                     shell_quoted(prefix.path().string()) + " 2>&1");
  ASSERT_EQ(result.status, 0) << result.output;
  fs::path binary = prefix.path() / "bin" / "lumconvert";
  EXPECT_TRUE(fs::is_regular_file(binary));
  EXPECT_NE(fs::status(binary).permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(read_text_file((prefix.path() / "share/man/man1/lumconvert.1").string()),
            read_text_file(LUM_SOURCE_DIR "/man/lumconvert.1"));
}

// A packager's staged install: DESTDIR reaches cmake --install (which `make
// install` runs) and puts every file under it. The tree under test is
// installed as it is, never rebuilt while the tests run from it.
TEST(Install, HonoursDestdir) {
  if (!program_available("cmake")) GTEST_SKIP() << "cmake is not installed";
  TemporaryFolder staging;
  CommandResult result = run_command("DESTDIR=" + shell_quoted(staging.path().string()) + " cmake --install " +
                                     shell_quoted(kBuildDirectory) + " --prefix /usr/local 2>&1");
  ASSERT_EQ(result.status, 0) << result.output;
  EXPECT_TRUE(fs::is_regular_file(staging.path() / "usr/local/bin/lumconvert"));
  EXPECT_TRUE(fs::is_regular_file(staging.path() / "usr/local/share/man/man1/lumconvert.1"));
}

TEST(Install, TheInstalledProgramShowsItsTitleAndEndsOnZero) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  TemporaryFolder prefix;
  ASSERT_EQ(run_command("cmake --install " + shell_quoted(kBuildDirectory) + " --prefix " +
                        shell_quoted(prefix.path().string()) + " >/dev/null 2>&1")
                .status,
            0);
  TmuxSession tmux((prefix.path() / "bin" / "lumconvert").string(), prefix.path());
  ASSERT_TRUE(tmux.wait_for_text_at(4, 13, "L U M E N V A L E   C O N V E R T"));
  tmux.send_text("x");
  ASSERT_TRUE(tmux.wait_for_text_at(4, 33, "Main Menu"));
  tmux.send_text("0");
  EXPECT_EQ(tmux.wait_for_exit(), 0);
}

}  // namespace
}  // namespace lum::testing
