#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/command_output.h"

namespace lum::testing {
namespace {

namespace fs = std::filesystem;

// The build tree that made the binary under test: the folder holding it.
const std::string kBuildDirectory = fs::path(LUM_BINARY).parent_path().string();

class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "lumconvert-install-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Just enough tmux to start a program at 80x25 and watch it.
class TmuxPane {
 public:
  TmuxPane(const fs::path& folder, const std::string& command) : socket_((folder / "tmux.sock").string()) {
    std::string config = (folder / "tmux.conf").string();
    run_command("printf 'set -s escape-time 0\\nset -g status off\\nset -g remain-on-exit on\\n' > " +
                shell_quoted(config));
    std::string pane = "env TERM=xterm-256color ASAN_OPTIONS=detect_leaks=0 " + command;
    run_command(tmux() + "-f " + shell_quoted(config) + " new-session -d -x 80 -y 25 " + shell_quoted(pane));
  }
  ~TmuxPane() { run_command(tmux() + "kill-server 2>/dev/null"); }

  std::string screen() { return run_command(tmux() + "capture-pane -p").output; }
  void send(const std::string& key) { run_command(tmux() + "send-keys " + shell_quoted(key)); }
  // Waits until the screen shows the text (at most ten seconds).
  bool shows(const std::string& text) {
    return eventually([&] { return screen().find(text) != std::string::npos; });
  }
  // Waits for the program to end and gives its exit status, or -1.
  int exit_status() {
    std::string dead;
    eventually([&] {
      dead = run_command(tmux() + "display -p '#{pane_dead} #{pane_dead_status}'").output;
      return dead.rfind("1 ", 0) == 0;
    });
    return dead.rfind("1 ", 0) == 0 ? std::stoi(dead.substr(2)) : -1;
  }

 private:
  std::string tmux() const { return "tmux -S " + shell_quoted(socket_) + " "; }
  template <typename Condition>
  static bool eventually(Condition condition) {
    for (int attempt = 0; attempt < 200; ++attempt) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::string socket_;
};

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

TEST(Install, MakeInstallHonoursDestdir) {
  if (!program_available("cmake") || !program_available("make")) GTEST_SKIP() << "cmake or make is not installed";
  TemporaryFolder staging;
  CommandResult result = run_command("make -s -C " + shell_quoted(LUM_SOURCE_DIR) + " install BUILD=" +
                                     shell_quoted(kBuildDirectory) + " PREFIX=/usr/local DESTDIR=" +
                                     shell_quoted(staging.path().string()) + " 2>&1");
  ASSERT_EQ(result.status, 0) << result.output;
  EXPECT_TRUE(fs::is_regular_file(staging.path() / "usr/local/bin/lumconvert"));
  EXPECT_TRUE(fs::is_regular_file(staging.path() / "usr/local/share/man/man1/lumconvert.1"));
}

TEST(Install, TheInstalledProgramShowsItsTitleAndEndsOnZero) {
  if (!program_available("tmux")) GTEST_SKIP() << "tmux is not installed";
  TemporaryFolder prefix;
  ASSERT_EQ(run_command("cmake --install " + shell_quoted(kBuildDirectory) + " --prefix " +
                        shell_quoted(prefix.path().string()) + " >/dev/null 2>&1")
                .status,
            0);
  TmuxPane pane(prefix.path(), shell_quoted((prefix.path() / "bin" / "lumconvert").string()));
  ASSERT_TRUE(pane.shows("L U M E N V A L E   C O N V E R T")) << pane.screen();
  pane.send("x");
  ASSERT_TRUE(pane.shows("Main Menu")) << pane.screen();
  pane.send("0");
  EXPECT_EQ(pane.exit_status(), 0);
}

}  // namespace
}  // namespace lum::testing
