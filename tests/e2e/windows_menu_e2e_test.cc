// The Windows program's menu in a real terminal: Wine's console in tmux at
// 80 x 25, the same journey as the Linux program's beside it, every screen
// on the way and the files it leaves compared. Runs where
// LUM_WINDOWS_PROGRAM names lumconvert.exe (tests/windows/wine-tests.sh
// sets it, with Wine's prefix in WINEPREFIX).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/command_output.h"
#include "support/temporary_folder.h"
#include "support/tmux_session.h"

namespace lum::testing {
namespace {

namespace fs = std::filesystem;

// The pane's rows with the colour of each cell that is not blank, so that
// two screens compare by what a user sees.
std::string seen(const PaneScreen& screen) {
  std::string text;
  for (int row = 1; row <= screen.rows(); ++row) {
    text += screen.row_text(row) + "\n";
    for (int column = 1; column <= screen.columns(); ++column) {
      const PaneCell& cell = screen.cell(row, column);
      text += cell.glyph == " " ? std::string(" ") : std::to_string(cell.shown_colour() & 15).substr(0, 1);
    }
    text += "\n";
  }
  return text;
}

// One program in its own folder and pane.
struct Side {
  std::unique_ptr<TemporaryFolder> temporary;
  fs::path folder;
  std::unique_ptr<TmuxSession> tmux;
};

class WindowsMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* program = std::getenv("LUM_WINDOWS_PROGRAM");
    if (program == nullptr || *program == '\0') {
      GTEST_SKIP() << "the Windows program is not named: tests/windows/wine-tests.sh runs this test under Wine";
    }
    if (!TmuxSession::available()) GTEST_SKIP() << missing_program_message("tmux", "tmux");
    if (std::system("command -v wine >/dev/null 2>&1") != 0) GTEST_SKIP() << missing_program_message("wine", "wine");
    start(linux_, LUM_BINARY);
    // The pane runs one program without arguments: a script starts Wine.
    windows_.temporary = std::make_unique<TemporaryFolder>("lumwinemenu");
    windows_.folder = windows_.temporary->path();
    const fs::path launcher = windows_.folder / "run-wine.sh";
    std::ofstream(launcher) << "#!/bin/sh\nWINEDEBUG=-all exec wine '" << program << "'\n";
    fs::permissions(launcher, fs::perms::owner_all);
    start(windows_, launcher.string());
  }
  void TearDown() override {
    linux_.tmux.reset();
    windows_.tmux.reset();
  }

  void start(Side& side, const std::string& binary) {
    if (!side.temporary) {
      side.temporary = std::make_unique<TemporaryFolder>("lumlinuxmenu");
      side.folder = side.temporary->path();
    }
    fs::create_directories(side.folder / "examples");
    fs::copy_file(fs::path(LUM_SOURCE_DIR) / "examples" / "family.ged", side.folder / "examples" / "family.ged");
    side.tmux = std::make_unique<TmuxSession>(binary, side.folder);
  }

  // Both panes show `text` at the place given, then the Windows pane comes
  // to show what the Linux pane shows.
  void same_screen(int row, int column, const std::string& text) {
    ASSERT_TRUE(linux_.tmux->wait_for_text_at(row, column, text)) << "Linux: " << text;
    ASSERT_TRUE(windows_.tmux->wait_for_text_at(row, column, text)) << "Windows: " << text << "\n"
                                                                    << seen(windows_.tmux->screen());
    const std::string expected = seen(linux_.tmux->screen());
    const bool equal =
        windows_.tmux->wait_for([&](const PaneScreen& s) { return seen(s) == expected; }, TmuxSession::Duration(3000));
    EXPECT_TRUE(equal) << "Linux:\n" << expected << "Windows:\n" << seen(windows_.tmux->screen());
  }

  void both_type(const std::string& text) {
    linux_.tmux->send_text(text);
    windows_.tmux->send_text(text);
  }

  void both_enter_name(const std::string& prompt, const std::string& name) {
    ASSERT_TRUE(linux_.tmux->enter_name(prompt, name)) << prompt;
    ASSERT_TRUE(windows_.tmux->enter_name(prompt, name)) << prompt;
  }

  // The import of big.ged started on both sides, and the key pressed in its
  // first pass.
  void import_big_and_press(const std::string& key) {
    both_type("1");
    both_enter_name("Enter GEDCOM file name: ", "big");
    both_enter_name("Enter name for LUM Data file: ", "big");
    for (Side* side : {&linux_, &windows_}) {
      ASSERT_TRUE(side->tmux->wait_for_text("Finding Individual Names"));
      side->tmux->send_key(key);
    }
  }

  Side linux_;
  Side windows_;
};

TEST_F(WindowsMenu, ImportAndExportShowTheLinuxProgramsScreensAndWriteItsFiles) {
  same_screen(23, 26, "Press any key to continue");
  both_type("x");
  same_screen(14, 20, "Please enter selection:");

  // A name that is not there, then the import.
  both_type("1");
  both_enter_name("Enter GEDCOM file name: ", "examples\\nothing");
  same_screen(7, 25, "No such file or directory found");
  both_type("x");
  both_enter_name("Enter GEDCOM file name: ", "examples\\family");
  both_enter_name("Enter name for LUM Data file: ", "family");
  same_screen(12, 29, "Successful Completion");
  both_type("x");
  same_screen(14, 20, "Please enter selection:");

  both_type("2");
  both_enter_name("Enter LUM Data file name: ", "family");
  both_enter_name("Enter name for GEDCOM file: ", "FAMILY");
  same_screen(12, 29, "Successful Completion");
  both_type("x");
  same_screen(14, 20, "Please enter selection:");

  both_type("0");
  EXPECT_EQ(linux_.tmux->wait_for_exit(), 0);
  EXPECT_EQ(windows_.tmux->wait_for_exit(), 0);
  for (const char* name : {"family.DAT", "FAMILY.GED"}) {
    ASSERT_TRUE(fs::exists(windows_.folder / name)) << name;
    EXPECT_EQ(read_text_file((windows_.folder / name).string()), read_text_file((linux_.folder / name).string()))
        << name;
  }
  EXPECT_FALSE(fs::exists(windows_.folder / "NAME.TMP"));
  EXPECT_FALSE(fs::exists(windows_.folder / "FAM.TMP"));
}

// Ctrl-C outside a conversion ends the program at once with 130. (Wine's
// console on a terminal does not show the earlier screen buffer again, so
// what the pane shows after the end is not compared.)
TEST_F(WindowsMenu, CtrlCAtTheMenuEndsTheProgramAsOnLinux) {
  same_screen(23, 26, "Press any key to continue");
  both_type("x");
  same_screen(14, 20, "Please enter selection:");
  linux_.tmux->send_key("C-c");
  windows_.tmux->send_key("C-c");
  EXPECT_EQ(linux_.tmux->wait_for_exit(), 130);
  EXPECT_EQ(windows_.tmux->wait_for_exit(), 130);
}

// Function keys and Backspace in a name; Esc, then Ctrl-C, while the
// import reads a file large enough for them to come during it.
TEST_F(WindowsMenu, KeysInANameAndEscAndCtrlCDuringAConversionAsOnLinux) {
  for (Side* side : {&linux_, &windows_}) {
    std::ofstream big(side->folder / "big.ged", std::ios::binary);
    big << "0 HEAD\r\n";
    for (int i = 1; i <= 400000; ++i) {
      big << "0 @I" << i << "@ INDI\r\n1 NAME Person" << i << " /Name/\r\n1 BIRT\r\n2 DATE 1 JAN 1900\r\n";
    }
    big << "0 TRLR\r\n";
  }
  same_screen(23, 26, "Press any key to continue");
  both_type("x");
  same_screen(14, 20, "Please enter selection:");
  both_type("1");
  same_screen(4, 1, "Enter GEDCOM file name: ");
  both_type("ab");
  for (Side* side : {&linux_, &windows_}) side->tmux->send_key("F1");  // 0 and 59: a blank and ";"
  same_screen(4, 1, "Enter GEDCOM file name: ab ;");
  for (Side* side : {&linux_, &windows_}) {
    side->tmux->send_key("BSpace");
    side->tmux->send_key("BSpace");
    side->tmux->send_key("Up");  // 0 and 72: a blank and "H"
  }
  same_screen(4, 1, "Enter GEDCOM file name: ab H");
  for (Side* side : {&linux_, &windows_}) side->tmux->send_key("Escape");
  same_screen(14, 20, "Please enter selection:");

  import_big_and_press("Escape");
  same_screen(14, 20, "Please enter selection:");

  import_big_and_press("C-c");
  EXPECT_EQ(linux_.tmux->wait_for_exit(), 130);
  EXPECT_EQ(windows_.tmux->wait_for_exit(), 130);
  for (Side* side : {&linux_, &windows_}) {
    EXPECT_FALSE(fs::exists(side->folder / "big.DAT"));
    EXPECT_TRUE(leftover_temporary_files(side->folder).empty());
  }
}

// A command's messages on the console, names beyond ASCII in them: the
// same characters in Wine's console as in the Linux program's terminal.
// (Wine's console takes over the terminal at its first output and loses
// the row the cursor stood on: an empty line goes first.)
TEST(WindowsConsole, ACommandsMessagesReachTheConsoleInUtf8) {
  const char* program = std::getenv("LUM_WINDOWS_PROGRAM");
  if (program == nullptr || *program == '\0') {
    GTEST_SKIP() << "the Windows program is not named: tests/windows/wine-tests.sh runs this test under Wine";
  }
  if (!TmuxSession::available()) GTEST_SKIP() << missing_program_message("tmux", "tmux");
  std::vector<std::string> shown;
  const std::vector<std::string> runners = {std::string("exec '") + LUM_BINARY + "'",
                                            "WINEDEBUG=-all exec wine '" + std::string(program) + "'"};
  for (const std::string& runner : runners) {
    TemporaryFolder folder("lumconsole");
    fs::copy_file(fs::path(LUM_SOURCE_DIR) / "examples" / "family.ged", folder.path() / fs::u8path("Müller.ged"));
    const fs::path script = folder.path() / "run.sh";
    std::ofstream(script) << "#!/bin/sh\necho\n" << runner << " import Müller.ged Ærø\n";
    fs::permissions(script, fs::perms::owner_all);
    TmuxSession tmux(script.string(), folder.path());
    EXPECT_EQ(tmux.wait_for_exit(), 0) << runner;
    EXPECT_TRUE(tmux.wait_for_text("Müller.ged -> Ærø.DAT: ")) << runner;
    std::string rows;
    const PaneScreen screen = tmux.screen();
    for (int row = 1; row <= screen.rows(); ++row) {
      // tmux's own line once the pane's program ended is no output.
      const std::string text = screen.row_text(row);
      if (!text.empty() && !text.starts_with("Pane is dead")) rows += text + "\n";
    }
    shown.push_back(rows);
  }
  EXPECT_EQ(shown.at(1), shown.at(0));
}

}  // namespace
}  // namespace lum::testing
