#include "shell/session.h"

#include "common/locations.h"
#include "platform/interruption.h"

namespace lum {

void Session::reset() {
  files.close_all_quietly();
  files.end_run();
  error_stage = Stage::kNone;
}

std::uint8_t Session::wait_key() {
  ImmediateInterrupts waiting;
  // Comes before the flush, so a signal noted earlier ends the wait without it.
  if (int signal_number = pending_interrupt()) throw Interrupted{interrupt_exit_status(signal_number)};
  files.flush_all(loc::kFlushBeforeKeyWait);
  return keyboard.wait_key();
}

void Session::wait_for_key_or_signal() {
  DeferredInterrupts deferring;
  if (pending_interrupt() != 0) return;
  files.flush_all(loc::kFlushBeforeKeyWait);
  keyboard.wait_key();
}

bool Session::esc_pressed() {
  // A pending signal answers at once and takes no key.
  if (pending_interrupt() != 0) return true;
  auto k = keyboard.poll_key();
  // A signal can come while the keyboard is read.
  return pending_interrupt() != 0 || (k && *k == key::kEsc);
}

void Session::print_at(int row, int column, std::string_view text) {
  screen.locate(row, column);
  screen.print(text);
}

void Session::print_line_at(int row, int column, std::string_view text) {
  screen.locate(row, column);
  screen.print_line(text);
}

}  // namespace lum
