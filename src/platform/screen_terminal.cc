#include "platform/screen_terminal.h"

#include <algorithm>

#include "platform/interruption.h"

namespace lum {
namespace {

using namespace std::chrono_literals;

// How often a non-waiting read looks at the terminal, and how often drawing
// happens while the program runs. A look costs a refresh of the terminal,
// and the conversions read once per line.
constexpr auto kLookInterval = 5ms;
constexpr auto kPresentInterval = 30ms;
constexpr unsigned kPollsPerClockRead = 64;
// How often a wait whose key cleans up looks for a noted signal.
constexpr auto kInterruptedWaitLook = 100ms;

constexpr std::string_view kSizeNotice = "Please make the window at least 80 x 25";

}  // namespace

ScreenTerminal::ScreenTerminal(const Screen& screen) : screen_(screen), bells_rung_(screen.bells()) {}

void ScreenTerminal::present() {
  last_present_ = Clock::now();
  if (!fits_model()) {
    if (!notice_shown_) draw_size_notice();
    ring_new_bells();
    return;
  }
  if (!redraw_all_ && screen_.version() == drawn_version_) return;
  draw_model();
  ring_new_bells();
}

void ScreenTerminal::draw_size_notice() {
  show_cursor(ShownCursor::kHidden);
  write_size_notice(kSizeNotice);
  notice_shown_ = true;
  redraw_all_ = true;
}

void ScreenTerminal::draw_model() {
  const Screen::Cursor& cursor = screen_.cursor();
  const bool waiting = cursor.start_line > cursor.stop_line;
  const ShownCursor wanted = cursor.visible && !waiting ? ShownCursor::kUnderline : ShownCursor::kHidden;
  // Hidden before the new text shows, shown once it stands at its place.
  if (wanted == ShownCursor::kHidden) show_cursor(wanted);
  write_model(redraw_all_, cursor.row, std::min(cursor.column, Screen::kColumns));
  show_cursor(wanted);
  drawn_version_ = screen_.version();
  redraw_all_ = false;
  notice_shown_ = false;
}

void ScreenTerminal::show_cursor(ShownCursor wanted) {
  if (wanted == shown_cursor_) return;
  set_cursor(wanted == ShownCursor::kUnderline);
  shown_cursor_ = wanted;
}

void ScreenTerminal::ring_new_bells() {
  const long long fresh = screen_.bells() - bells_rung_;
  if (fresh <= 0) return;
  ring(static_cast<std::size_t>(fresh));
  bells_rung_ = screen_.bells();
}

void ScreenTerminal::note_resize() {
  redraw_all_ = true;
  notice_shown_ = false;
}

void ScreenTerminal::read_keys(bool wait) {
  std::vector<TerminalKey> burst;
  read_burst(wait, burst);
  // Keys typed while the window is too small act on a screen the user
  // cannot see: they are dropped.
  if (!fits_model()) return;
  for (std::uint8_t code : translate_keys(burst)) queued_.push_back(code);
}

std::uint8_t ScreenTerminal::wait_key() {
  present();
  while (queued_.empty()) {
    if (!interrupts_deferred()) {
      read_keys(true);
      continue;
    }
    // A wait whose key cleans up (a message's): a signal ends it as the key
    // would, and so does a terminal that is gone (the window closed), as
    // its hang-up. The reads go on after a noted signal, so the wait looks
    // again ten times a second.
    if (pending_interrupt() != 0) return key::kEsc;
    if (!await_keys(kInterruptedWaitLook)) continue;
    present();
  }
  return take_key();
}

std::optional<std::uint8_t> ScreenTerminal::poll_key() {
  if (queued_.empty()) {
    // A conversion asks before every line: the clock is read only every
    // few asks, far more often than the look interval still.
    if (polls_since_look_++ % kPollsPerClockRead != 0) return std::nullopt;
    Clock::time_point now = Clock::now();
    if (now - last_look_ < kLookInterval) return std::nullopt;
    last_look_ = now;
    if (now - last_present_ >= kPresentInterval) present();
    read_keys(false);
    if (queued_.empty()) return std::nullopt;
  }
  return take_key();
}

std::uint8_t ScreenTerminal::take_key() {
  const std::uint8_t code = queued_.front();
  queued_.pop_front();
  return code;
}

}  // namespace lum
