#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"
#include "platform/screen_terminal.h"

struct screen;  // curses' SCREEN, kept out of this header with its macros

namespace lum {

// The real terminal: the system's side of a ScreenTerminal, which decides
// when to draw and what. All terminal set-up and teardown lives here; the
// terminal is restored on every way out, Ctrl-C, SIGTERM, SIGHUP and SIGQUIT
// included. During a conversion the first three are only noted (see
// interruption.h).
class Terminal : public ScreenTerminal {
 public:
  // Takes over the terminal. Null, after one line on standard error, when
  // standard input or output is not a terminal, or its type is unknown or
  // cannot place the cursor.
  static std::unique_ptr<Terminal> open(const Screen& screen);
  ~Terminal() override;  // restores the terminal

 private:
  Terminal(const Screen& screen, ::screen* curses_screen);
  void set_up_colours();

  bool fits_model() override;
  void write_size_notice(std::string_view notice) override;
  void write_model(bool all, int row, int column) override;
  void set_cursor(bool underline) override;
  void ring(std::size_t bells) override;
  void read_burst(bool wait, std::vector<TerminalKey>& burst) override;
  bool await_keys(std::chrono::milliseconds timeout) override;

  ::screen* curses_screen_;
  bool bright_colours_ = false;   // 16 colours: no bold needed for 8 to 15
  std::string underline_cursor_;  // the terminal's cursor-shape controls,
  std::string default_cursor_;    // empty when it has none
};

}  // namespace lum
