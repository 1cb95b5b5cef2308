#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "platform/keyboard.h"
#include "platform/screen.h"

struct screen;  // curses' SCREEN, kept out of this header with its macros

namespace lum {

// The real terminal: draws the screen model into it (throttled, and always
// before a waiting read) and reads its keys as PC key codes. All terminal
// set-up and teardown lives here; the terminal is restored on every way out,
// Ctrl-C, SIGTERM, SIGHUP and SIGQUIT included. During a conversion the first
// three are only noted (see interruption.h).
class Terminal : public Keyboard {
 public:
  // Takes over the terminal. Null, after one line on standard error, when
  // standard input or output is not a terminal, or its type is unknown or
  // cannot place the cursor.
  static std::unique_ptr<Terminal> open(const Screen& screen);
  ~Terminal() override;  // restores the terminal
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  std::uint8_t wait_key() override;
  std::optional<std::uint8_t> poll_key() override;

  // Draws the screen model now, if anything changed since the last time.
  void present();

 private:
  using Clock = std::chrono::steady_clock;
  enum class ShownCursor { kUnknown, kHidden, kUnderline };

  Terminal(const Screen& screen, ::screen* curses_screen);
  void set_up_colours();
  void draw_model();
  void draw_size_notice();
  void show_cursor(ShownCursor wanted);
  void ring_new_bells();
  // Reads every key that is waiting (after the first, when wait is true)
  // and queues its codes.
  void read_keys(bool wait);
  void note_resize();

  const Screen& screen_;
  ::screen* curses_screen_;
  std::deque<std::uint8_t> queued_;
  Clock::time_point last_look_{};
  unsigned polls_since_look_ = 0;
  Clock::time_point last_present_{};
  std::uint64_t drawn_version_ = 0;
  bool redraw_all_ = true;
  bool notice_shown_ = false;
  long long bells_rung_ = 0;
  ShownCursor shown_cursor_ = ShownCursor::kUnknown;
  bool bright_colours_ = false;  // 16 colours: no bold needed for 8 to 15
  std::string underline_cursor_;  // the terminal's cursor-shape controls,
  std::string default_cursor_;    // empty when it has none
};

}  // namespace lum
