/*
 * Installs the build tree under a temporary prefix and runs the installed program in tmux from its
 * title through the main menu to its exit.
 */
#include <gtest/gtest.h>

#include <string>

#include "docs/installed_tree.h"
#include "support/command_output.h"
#include "support/temporary_folder.h"
#include "support/tmux_session.h"

namespace lum::testing {
namespace {

TEST(InstalledProgram, ShowsItsTitleAndEndsOnZero) {
  if (!TmuxSession::available()) GTEST_SKIP() << missing_program_message("tmux", "tmux");
  if (!program_available("cmake")) GTEST_SKIP() << missing_program_message("cmake", "cmake");
  TemporaryFolder prefix;
  CommandResult installed = install_build_tree(prefix.path().string());
  ASSERT_EQ(installed.status, 0) << installed.output;
  TmuxSession tmux((prefix.path() / "bin" / "lumconvert").string(), prefix.path());
  ASSERT_TRUE(tmux.wait_for_text_at(4, 13, "L U M E N V A L E   C O N V E R T"));
  // Each key waits for its screen: "x" leaves the title, and "0" is sent once the main menu stands
  // there.
  tmux.send_text("x");
  ASSERT_TRUE(tmux.wait_for_text_at(4, 33, "Main Menu"));
  tmux.send_text("0");
  EXPECT_EQ(tmux.wait_for_exit(), 0);
}

}  // namespace
}  // namespace lum::testing
