#include "support/scripted_keyboard.h"

#include "platform/interruption.h"
#include "shell/session.h"

namespace lum::testing {

bool ScriptedKeyboard::shown(const std::string& text) const {
  // Rows count from 1, and a text that runs over two rows is not found.
  for (int row = 1; row <= Screen::kRows; ++row) {
    if (screen_.row_text(row).find(text) != std::string::npos) return true;
  }
  return false;
}

std::uint8_t ScriptedKeyboard::wait_key() {
  ++total_waits_;
  for (;;) {
    if (entries_.empty()) throw ScriptExhausted{};
    Entry& next = entries_.front();
    if (next.action) {
      auto action = std::move(next.action);
      entries_.pop_front();
      action();
      continue;
    }
    if (!next.when_shown.empty() && !shown(next.when_shown)) throw ScriptStuck{next.when_shown};
    if (next.signal_number != 0) {
      int signal_number = next.signal_number;
      entries_.pop_front();
      // Under a message whose key cleans up, the signal is noted and ends
      // the wait as the terminal's does.
      if (interrupts_deferred()) {
        note_interrupt(signal_number);
        return 27;
      }
      throw Interrupted{interrupt_exit_status(signal_number)};
    }
    std::uint8_t code = next.code;
    entries_.pop_front();
    polls_since_key_ = 0;
    return code;
  }
}

std::optional<std::uint8_t> ScriptedKeyboard::poll_key() {
  ++total_polls_;
  ++polls_since_key_;
  if (entries_.empty()) return std::nullopt;
  const Entry& next = entries_.front();
  if (next.action) return std::nullopt;
  // With after_polls 3, the first two polls give nothing and the third gives the key.
  if (polls_since_key_ < next.after_polls) return std::nullopt;
  if (!next.when_shown.empty() && !shown(next.when_shown)) return std::nullopt;
  if (next.signal_number != 0) {
    note_interrupt(next.signal_number);
    entries_.pop_front();
    polls_since_key_ = 0;
    return std::nullopt;
  }
  std::uint8_t code = next.code;
  entries_.pop_front();
  polls_since_key_ = 0;
  return code;
}

}  // namespace lum::testing
