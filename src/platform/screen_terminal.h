#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/key_translation.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace lum {

// What a real terminal does alike on every system, above the calls that
// talk to the system: the queue of key codes and how often a poll looks at
// the terminal, when the screen model is drawn (throttled, and always before
// a waiting read), what is drawn (the model, or the notice of a window too
// small for it), when the cursor is hidden or shown, and the bells. The
// system's terminal (Terminal) derives from it and gives the calls below.
class ScreenTerminal : public Keyboard {
 public:
  ScreenTerminal(const ScreenTerminal&) = delete;
  ScreenTerminal& operator=(const ScreenTerminal&) = delete;

  std::uint8_t wait_key() override;
  std::optional<std::uint8_t> poll_key() override;

  // Draws the screen model now, if anything changed since the last time.
  void present();

 protected:
  enum class ShownCursor { kUnknown, kHidden, kUnderline };

  explicit ScreenTerminal(const Screen& screen);
  ~ScreenTerminal() override = default;

  const Screen& screen() const { return screen_; }
  void show_cursor(ShownCursor wanted);
  // The window's size changed: all is drawn again.
  void note_resize();
  // Reads every key that is waiting (after the first, when wait is true)
  // and queues its codes; none while the window is too small.
  void read_keys(bool wait);
  bool has_queued_keys() const { return !queued_.empty(); }

 private:
  using Clock = std::chrono::steady_clock;

  // The system's side.
  // Whether the window shows the whole model.
  virtual bool fits_model() = 0;
  // Clears the window and writes `notice` on its first line.
  virtual void write_size_notice(std::string_view notice) = 0;
  // Puts the model's cells on the terminal and its cursor at (row, column),
  // counted from 1; `all` after a change of the window, when nothing shown
  // can be trusted.
  virtual void write_model(bool all, int row, int column) = 0;
  // Hides the cursor or shows it as an underline.
  virtual void set_cursor(bool underline) = 0;
  virtual void ring(std::size_t bells) = 0;
  // Adds the keys that are waiting to `burst`; with `wait`, waits for the
  // first. A change of the window's size on the way is told to
  // note_resize(), and drawn at once while nothing else came.
  virtual void read_burst(bool wait, std::vector<TerminalKey>& burst) = 0;
  // During a wait whose key cleans up: waits up to `timeout` for input and
  // reads it (read_keys(false)). False when none came, or when the
  // terminal is gone, which it notes as the interruption it is.
  virtual bool await_keys(std::chrono::milliseconds timeout) = 0;

  void draw_size_notice();
  void draw_model();
  void ring_new_bells();
  std::uint8_t take_key();

  const Screen& screen_;
  std::deque<std::uint8_t> queued_;
  Clock::time_point last_look_{};
  unsigned polls_since_look_ = 0;
  Clock::time_point last_present_{};
  std::uint64_t drawn_version_ = 0;
  bool redraw_all_ = true;
  bool notice_shown_ = false;
  long long bells_rung_ = 0;
  ShownCursor shown_cursor_ = ShownCursor::kUnknown;
};

}  // namespace lum
