#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The real program in a real terminal: a private tmux server runs the binary
// in an 80 x 25 pane, and a test types keys and reads the pane back.
//
//   TmuxSession tmux(LUM_BINARY, folder);
//   ASSERT_TRUE(tmux.wait_for_text("Press any key to continue"));
//   tmux.send_text("x");
//   ASSERT_TRUE(tmux.wait_for_text("Main Menu"));
//
// Never sleep for a fixed time: wait for what the screen is to show. The
// pane and its output log follow the program with a small delay, also after
// it ended, so every check of what must come is a wait.

namespace lum::testing {

// One cell of the pane as tmux shows it.
struct PaneCell {
  std::string glyph = " ";  // the character, in UTF-8
  int foreground = -1;      // terminal colour 0-255, -1 for the default
  bool bold = false;

  // The colour as seen: bold lifts colours 0-7 to their bright form 8-15.
  int shown_colour() const { return bold && foreground >= 0 && foreground < 8 ? foreground + 8 : foreground; }
};

// The pane's text and colours, parsed from `capture-pane -p -e`.
class PaneScreen {
 public:
  PaneScreen(std::string_view capture, int rows, int columns);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  // Rows and columns count from 1.
  const PaneCell& cell(int row, int column) const;
  std::string text(int row, int column, int length) const;
  std::string row_text(int row) const;  // without trailing blanks
  bool contains(std::string_view text) const;

 private:
  int rows_;
  int columns_;
  std::vector<PaneCell> cells_;
};

struct PaneCursor {
  int row = 0;  // from 1
  int column = 0;
  bool visible = false;
  bool operator==(const PaneCursor&) const = default;
};

class TmuxSession {
 public:
  using Duration = std::chrono::milliseconds;
  static constexpr Duration kTimeout{10000};

  static bool available();  // tmux can be run here

  // Starts the binary in an 80 x 25 pane, in the given working folder.
  // Its folder (under $TMPDIR, else /tmp) names the test process that owns
  // it; a new session first ends the servers and removes the folders of
  // sessions whose test process ended without their clean-up.
  TmuxSession(const std::string& binary, const std::filesystem::path& working_folder);
  ~TmuxSession();  // ends the tmux server and everything in it, then its folder
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // --- Typing ------------------------------------------------------------------
  void send_text(std::string_view text);  // typed as it is
  // A key by its tmux name: "Enter", "Escape", "Up", "F1", "BSpace", "C-c".
  // Escape goes alone: a key right behind it would read as Alt with that key,
  // so wait for the screen to change before the next one.
  void send_key(const std::string& name);
  void resize(int columns, int rows);
  std::optional<int> program_pid() const;
  bool signal_program(int signal_number);

  // --- Reading the pane --------------------------------------------------------
  PaneScreen screen() const;
  PaneCursor cursor() const;
  bool wait_for(const std::function<bool(const PaneScreen&)>& condition, Duration timeout = kTimeout) const;
  bool wait_for_text(std::string_view text, Duration timeout = kTimeout) const;
  bool wait_for_text_at(int row, int column, std::string_view text, Duration timeout = kTimeout) const;
  // Types a name into the field that `prompt` offers, as a user does: waits
  // for the prompt, types, waits for the name to show after it, then Enter.
  // False when the prompt or the echoed name never showed.
  bool enter_name(std::string_view prompt, std::string_view name);
  bool wait_for_cursor(const PaneCursor& wanted, Duration timeout = kTimeout) const;

  // --- The program's output and its end ---------------------------------------
  // Every byte the program wrote since just after it started.
  std::string output() const;
  bool wait_for_output(const std::function<bool(const std::string&)>& condition, Duration timeout = kTimeout) const;
  long long bells() const;  // BEL bytes in the output
  bool wait_for_bells(long long count, Duration timeout = kTimeout) const;
  std::optional<int> exit_status() const;  // once the program has ended
  std::optional<int> wait_for_exit(Duration timeout = kTimeout) const;
  bool alternate_screen() const;  // the program's full-screen mode is on
  bool wait_for_alternate_screen(bool on, Duration timeout = kTimeout) const;

 private:
  std::string tmux(std::vector<std::string> arguments) const;
  void shut_down();
  std::string display(const std::string& format) const;

  std::filesystem::path folder_;  // socket, configuration and output log
  std::filesystem::path socket_;
  std::filesystem::path config_;
  std::filesystem::path log_;
  std::filesystem::path status_file_;  // the program's exit status, once it ended
  int columns_ = 80;
  int rows_ = 25;
  int server_pid_ = 0;  // the tmux server's
  int pane_pid_ = 0;    // the pane's shell, which runs the program
};

}  // namespace lum::testing
