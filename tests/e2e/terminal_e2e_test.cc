// The real binary in a real terminal (tmux at 80 x 25): what the user sees,
// hears and gets back.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "common/build_settings.h"
#include "support/command_output.h"
#include "support/temporary_folder.h"
#include "support/tmux_session.h"

namespace lum::testing {
namespace {

namespace fs = std::filesystem;

// Terminal colours as the pane shows them.
constexpr int kBrightYellow = 11;
// Colours 0 to 7 are the normal ANSI set and 8 to 15 their bright forms: cyan is 6, bright yellow
// is 3 + 8 = 11.
constexpr int kCyan = 6;

// Starts a fresh program for each test but, unlike the Journeys fixture, leaves it at the title
// screen, which one of the tests examines. The others call pass_title_screen() first.
class TerminalE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << missing_program_message("tmux", "tmux");
    temporary_ = std::make_unique<TemporaryFolder>("lume2e");
    folder_ = temporary_->path();
    tmux_ = std::make_unique<TmuxSession>(LUM_BINARY, folder_);
  }
  void TearDown() override { tmux_.reset(); }

  // Sends its key once the title screen is complete enough to show its prompt, then waits for the
  // menu's prompt. A failed ASSERT returns from here, not from the calling test.
  void pass_title_screen() {
    ASSERT_TRUE(tmux_->wait_for_text("Press any key to continue"));
    tmux_->send_text("x");
    ASSERT_TRUE(tmux_->wait_for_text_at(14, 20, "Please enter selection:"));
  }

  // The text stands at its place, every character in the colour.
  static void expect_text(const PaneScreen& screen, int row, int column, std::string_view text, int colour) {
    // The text is compared in one piece for a readable message, the colour cell by cell. Blanks
    // are left out of the colour check, since they show no glyph whose colour a user could see.
    EXPECT_EQ(screen.text(row, column, static_cast<int>(text.size())), text) << "row " << row;
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
      if (text[static_cast<std::size_t>(i)] == ' ') continue;
      EXPECT_EQ(screen.cell(row, column + i).shown_colour(), colour) << "row " << row << " column " << column + i;
    }
  }

  // Nothing on the screen but the line that tmux adds when a pane ends.
  static bool cleared(const PaneScreen& screen) {
    for (int row = 1; row <= screen.rows(); ++row) {
      std::string text = screen.row_text(row);
      if (!text.empty() && !text.starts_with("Pane is dead")) return false;
    }
    return true;
  }

  // The cursor was shown again after it was last hidden, if ever.
  static bool cursor_shown_at_end(const std::string& output) {
    // Compares the last place of each sequence. Output that never shows the cursor counts as
    // false, even if it never hides it either; a hide after the last show is false too.
    std::size_t shown = output.rfind("\033[?25h");
    std::size_t hidden = output.rfind("\033[?25l");
    return shown != std::string::npos && (hidden == std::string::npos || shown > hidden);
  }

  std::unique_ptr<TemporaryFolder> temporary_;
  fs::path folder_;
  std::unique_ptr<TmuxSession> tmux_;
};

TEST_F(TerminalE2e, TitleScreenMenuBeepsAndEnd) {
  ASSERT_TRUE(tmux_->wait_for_text("Press any key to continue"));
  PaneScreen title = tmux_->screen();
  const std::string rule(53, '-');
  // The table below holds string_views into this string, so it has to outlive them.
  struct Line {
    int row, column;
    std::string_view text;
  };
  const Line lines[] = {
      {3, 13, rule},
      {4, 13, "L U M E N V A L E   C O N V E R T"},
      {5, 13, rule},
      {7, 33, "Version 1.0"},
      {8, 33, "15 Oct 1991"},
      {12, 15, "Lumenvale Convert will convert GEDCOM"},
      {13, 15, "files to LUM files and LUM files to GEDCOM files."},
      {16, 28, settings::kMakerLines[0]},
      {17, 30, settings::kMakerLines[1]},
      {18, 31, settings::kMakerLines[2]},
      {19, 29, settings::kMakerLines[3]},
      {20, 27, settings::kMakerLines[4]},
  };
  for (const Line& line : lines) expect_text(title, line.row, line.column, line.text, kBrightYellow);
  expect_text(title, 23, 26, "Press any key to continue", kCyan);
  EXPECT_EQ(title.row_text(1), "");
  EXPECT_EQ(title.row_text(22), "");
  EXPECT_FALSE(tmux_->cursor().visible);  // the waiting cursor

  tmux_->send_text("x");
  ASSERT_TRUE(tmux_->wait_for_text_at(14, 20, "Please enter selection:"));
  PaneScreen menu = tmux_->screen();
  expect_text(menu, 2, 25, "LUMENVALE CONVERT", kBrightYellow);
  expect_text(menu, 4, 33, "Main Menu", kBrightYellow);
  expect_text(menu, 12, 20, "0.  End", kBrightYellow);
  // The prompt with its closing blank is 24 characters long and starts at column 20, so the cursor
  // waits at column 44.
  EXPECT_TRUE(tmux_->wait_for_cursor({14, 44, true}));
  EXPECT_TRUE(tmux_->wait_for_output([](const std::string& out) { return out.find("\033[4 q") != out.npos; }))
      << "the entry cursor is an underline";

  // 5 is not on the menu. A wrong choice gives two beeps and must leave all 25 rows and the
  // cursor's column as they were.
  tmux_->send_text("5");
  ASSERT_TRUE(tmux_->wait_for_bells(2));
  PaneScreen after = tmux_->screen();
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(after.row_text(row), menu.row_text(row)) << "row " << row;
  EXPECT_EQ(tmux_->cursor().column, 44);

  tmux_->send_text("0");
  ASSERT_EQ(tmux_->wait_for_exit(), 0);
  // Taken after the exit, so these checks see what the program left behind. They wait because tmux
  // may still be working through the last output when the exit status is known.
  EXPECT_TRUE(tmux_->wait_for(cleared));
  EXPECT_TRUE(tmux_->wait_for_alternate_screen(false));
  // Restored: the cursor shown again in the terminal's own shape.
  EXPECT_TRUE(tmux_->wait_for_output(cursor_shown_at_end));
  std::string output = tmux_->output();
  EXPECT_GT(output.rfind("\033[2 q"), output.rfind("\033[4 q"));
  EXPECT_EQ(tmux_->bells(), 2);
}

TEST_F(TerminalE2e, ProductInformationAndBackToTheMenu) {
  pass_title_screen();
  tmux_->send_text("3");
  ASSERT_TRUE(tmux_->wait_for_text("Press any key to return to Main Menu"));
  PaneScreen info = tmux_->screen();
  expect_text(info, 1, 30, "Product Information", kBrightYellow);
  expect_text(info, 21, 22, "Press any key to return to Main Menu", kCyan);
  EXPECT_FALSE(tmux_->cursor().visible);

  tmux_->send_key("Enter");
  ASSERT_TRUE(tmux_->wait_for_text_at(4, 33, "Main Menu"));
  // The menu has to replace the information screen, not be drawn over parts of it.
  EXPECT_FALSE(tmux_->screen().contains("Product Information"));
  EXPECT_EQ(tmux_->bells(), 0);
}

TEST_F(TerminalE2e, ArrowKeyAtTheMenuBeepsFourTimes) {
  pass_title_screen();
  tmux_->send_key("Up");  // 0 and 72: two choices, two beeps each
  ASSERT_TRUE(tmux_->wait_for_bells(4));
  tmux_->send_text("0");
  ASSERT_EQ(tmux_->wait_for_exit(), 0);
  // Checked again after the exit, so that a late fifth beep would be noticed.
  EXPECT_EQ(tmux_->bells(), 4);
}

TEST_F(TerminalE2e, SmallWindowShowsANoticeUntilItGrowsBackAndIgnoresKeysMeanwhile) {
  pass_title_screen();
  tmux_->resize(60, 20);
  // The keys below may be sent only when the notice is up; before that the menu could still take
  // them as choices.
  ASSERT_TRUE(tmux_->wait_for_text("Please make the window at least 80 x 25"));
  EXPECT_FALSE(tmux_->screen().contains("Main Menu"));
  // Unseen choices do nothing: neither the end nor a beep for a wrong key.
  tmux_->send_text("05");
  // Were the keys kept for later, "0" would end the program, "5" would beep twice and Up four
  // times. The total of 2 at the end of the test, from the one "5" sent after growing back, shows
  // that they were dropped.
  tmux_->send_key("Up");
  tmux_->resize(80, 25);
  ASSERT_TRUE(tmux_->wait_for_text_at(4, 33, "Main Menu"));
  PaneScreen menu = tmux_->screen();
  EXPECT_FALSE(menu.contains("Please make the window"));
  EXPECT_EQ(menu.text(14, 20, 24), "Please enter selection: ");
  EXPECT_EQ(menu.text(9, 20, 40), "1.  Convert GEDCOM File to LUM Data File");
  // The program went on waiting at the menu all along.
  tmux_->send_text("5");
  ASSERT_TRUE(tmux_->wait_for_bells(2));
  tmux_->send_text("0");
  EXPECT_EQ(tmux_->wait_for_exit(), 0);
  EXPECT_EQ(tmux_->bells(), 2);
}

TEST_F(TerminalE2e, CtrlCEndsWith130AndRestoresTheTerminal) {
  pass_title_screen();
  tmux_->send_key("C-c");
  // 130 is the shell's convention for an end by a signal: 128 + SIGINT, which is 2.
  ASSERT_EQ(tmux_->wait_for_exit(), 130);
  EXPECT_TRUE(tmux_->wait_for_alternate_screen(false));
  EXPECT_TRUE(tmux_->wait_for_output(cursor_shown_at_end));
}

TEST_F(TerminalE2e, TermAndHangUpSignalsEndWithTheirStatus) {
  struct Case {
    int signal_number;
    int status;
  };
  // The statuses follow 128 + signal number: SIGTERM is 15, giving 143, and SIGHUP is 1, giving
  // 129.
  for (Case c : {Case{SIGTERM, 143}, Case{SIGHUP, 129}}) {
    // Each case needs a program that is still running. The new session is made before the
    // assignment destroys the old one, so for a moment both exist; the first round replaces the
    // session from SetUp unused.
    tmux_ = std::make_unique<TmuxSession>(LUM_BINARY, folder_);
    pass_title_screen();
    ASSERT_TRUE(tmux_->signal_program(c.signal_number));
    EXPECT_EQ(tmux_->wait_for_exit(), c.status) << "signal " << c.signal_number;
    EXPECT_TRUE(tmux_->wait_for_alternate_screen(false));
  }
}

TEST_F(TerminalE2e, QuitSignalRestoresTheTerminal) {
  pass_title_screen();
  ASSERT_TRUE(tmux_->signal_program(SIGQUIT));
  EXPECT_EQ(tmux_->wait_for_exit(), 128 + SIGQUIT);
  EXPECT_TRUE(tmux_->wait_for_alternate_screen(false));
  EXPECT_TRUE(tmux_->wait_for_output(cursor_shown_at_end));
}

// The binary on a terminal of its own (a pseudo-terminal) with the given
// TERM: its exit status, what it wrote to the terminal and to standard error.
struct PtyRun {
  // Stays -1 if no child could be started, and is also -1 if a signal ended the program, so
  // neither can be mistaken for an exit status.
  int status = -1;
  std::string terminal_output;
  std::string errors;
};

// Forks a child whose terminal is a new pseudo-terminal, reads what it writes there until it ends,
// then collects its status and the separate error file. The file is emptied at each run, so one
// path can serve several runs.
PtyRun run_on_pty(const char* term, const fs::path& errors_file) {
  PtyRun run;
  int controller = -1;
  pid_t pid = forkpty(&controller, nullptr, nullptr, nullptr);
  if (pid < 0) return run;
  if (pid == 0) {
    // forkpty has put all three standard streams on the terminal. Moving standard error to a file
    // keeps the program's messages apart from what it draws.
    int fd = ::open(errors_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) dup2(fd, STDERR_FILENO);
    // Set after the fork, so the test process keeps its own TERM.
    setenv("TERM", term, 1);
    // curses keeps allocations to the end, which a sanitizer build reports.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    execl(LUM_BINARY, LUM_BINARY, static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit leaves without running the exit handlers or flushing the
    // buffers copied from the test process; 127 is the shell's status for a command that cannot be
    // run.
    _exit(127);
  }
  char buffer[4096];
  for (;;) {
    // The terminal is emptied before waitpid, because a program that fills its buffer would block
    // in write and never end.
    ssize_t n = ::read(controller, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the program has ended
    run.terminal_output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(controller);
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(errors_file);
  std::stringstream text;
  text << in.rdbuf();
  run.errors = text.str();
  return run;
}

// A terminal type that cannot place the cursor (or is unknown) is refused
// with one line, before anything is drawn.
TEST(TerminalStart, ATerminalThatCannotPlaceTheCursorIsRefusedWithStatus1) {
  TemporaryFolder folder("lume2e");
  struct Case {
    const char* term;
    const char* message;
  };
  for (Case c : {Case{"dumb", "lumconvert: the terminal type \"dumb\" cannot place the cursor\n"},
                 Case{"no-such-terminal", "lumconvert: cannot use the terminal type \"no-such-terminal\"\n"}}) {
    PtyRun run = run_on_pty(c.term, folder.path() / "stderr.txt");
    EXPECT_EQ(run.status, 1) << c.term;
    EXPECT_EQ(run.errors, c.message) << c.term;
    // Any byte here, even a sequence that clears the screen, would mean that drawing had begun
    // before the refusal.
    EXPECT_EQ(run.terminal_output, "") << c.term;
  }
}

TEST(TerminalStart, WithoutATerminalOneLineOnStandardErrorAndStatus1) {
  TemporaryFolder folder("lume2e");
  fs::path errors = folder.path() / "stderr.txt";
  // All three streams are taken off the terminal, so the program finds none on input, output or
  // error.
  std::string command = std::string("'") + LUM_BINARY + "' </dev/null >/dev/null 2>'" + errors.string() + "'";
  int status = std::system(command.c_str());
  // system() returns a wait status, not an exit code. WEXITSTATUS means something only after a
  // normal end.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::ifstream in(errors);
  std::stringstream text;
  text << in.rdbuf();
  std::string message = text.str();
  EXPECT_FALSE(message.empty());
  // One line break in all, and that one at the very end, together mean exactly one complete line.
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
  EXPECT_EQ(message.back(), '\n');
}

}  // namespace
}  // namespace lum::testing
