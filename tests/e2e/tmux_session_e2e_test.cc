#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/command_output.h"
#include "support/temporary_folder.h"
#include "support/tmux_session.h"

// The terminal sessions of the end-to-end tests leave nothing behind: not
// when a test ends, not when a test process dies without its clean-up.

namespace lum::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> sessions_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().rfind("lumtmux-", 0) == 0) names.push_back(entry.path().filename());
  }
  return names;
}

TEST(TmuxSessions, LeaveNothingBehindHoweverTheTestEnds) {
  if (!TmuxSession::available()) GTEST_SKIP() << missing_program_message("tmux", "tmux");
  TemporaryFolder folder("lumsessions");
  TemporaryFoldersIn here(folder.path());

  // Ended in order, again and again: the pane's last writes never race the
  // folder's removal.
  for (int run = 0; run < 5; ++run) {
    TmuxSession session(LUM_BINARY, folder.path());
    ASSERT_TRUE(session.wait_for_text("Press any key to continue"));
  }
  EXPECT_EQ(sessions_in(folder.path()), std::vector<std::string>{});

  // A test process that dies with its session running, as one that a
  // sanitizer aborts: the next session ends its server and removes it.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto* abandoned = new TmuxSession(LUM_BINARY, folder.path());
    _exit(abandoned->wait_for_text("Press any key to continue") ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(sessions_in(folder.path()).size(), 1u);
  {
    TmuxSession next(LUM_BINARY, folder.path());
    EXPECT_EQ(sessions_in(folder.path()).size(), 1u) << "the abandoned session is still there";
  }
  EXPECT_EQ(sessions_in(folder.path()), std::vector<std::string>{});
  // "[l]" keeps the pattern from matching the shell that runs pgrep.
  CommandResult servers = run_command("pgrep -u " + std::to_string(::getuid()) + " -f " +
                                      shell_quoted(folder.path().string() + "/[l]umtmux-") + " 2>/dev/null");
  EXPECT_EQ(servers.output, "") << "a tmux server of the test's sessions still runs";
}

}  // namespace
}  // namespace lum::testing
