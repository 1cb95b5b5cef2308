#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "platform/keyboard.h"
#include "platform/screen.h"

namespace lum::testing {

// Thrown when the program waits for a key and the script has none left:
// the run stops there, never blocks.
struct ScriptExhausted {};

// Thrown when the next key waits for a text that is not on the screen while
// the program waits for a key: the script and the program disagree.
struct ScriptStuck {
  std::string waiting_for;
};

// The keyboard of the in-process tests: keys given in advance, each of which
// can be held back until the n-th non-waiting read or until a text stands on
// the screen; checks that run when the program next waits for a key.
class ScriptedKeyboard : public Keyboard {
 public:
  explicit ScriptedKeyboard(const Screen& screen) : screen_(screen) {}

  void press(std::uint8_t code) { entries_.push_back(Entry{code, 0, {}, {}, 0}); }
  // Available to non-waiting reads only from the n-th one after the key
  // before it was taken (a waiting read takes it at once).
  void press_after_polls(std::uint8_t code, long long polls) { entries_.push_back(Entry{code, polls, {}, {}, 0}); }
  // Held back until the text stands somewhere on the screen.
  void press_when_shown(std::uint8_t code, std::string text) {
    entries_.push_back(Entry{code, 0, std::move(text), {}, 0});
  }
  // Runs at the next waiting read, once the keys before it are taken.
  void then(std::function<void()> action) { entries_.push_back(Entry{0, 0, {}, std::move(action), 0}); }
  // A signal, as the terminal's handler notes it, at the first non-waiting
  // read once the text stands on the screen. At a waiting read it ends the
  // program as the handler does there, unless the wait defers signals (a
  // message's): it is then noted and ends the wait.
  void signal_when_shown(int signal_number, std::string text) {
    entries_.push_back(Entry{0, 0, std::move(text), {}, signal_number});
  }

  std::uint8_t wait_key() override;
  std::optional<std::uint8_t> poll_key() override;

  bool empty() const { return entries_.empty(); }
  long long polls() const { return total_polls_; }
  long long waits() const { return total_waits_; }

 private:
  struct Entry {
    std::uint8_t code;
    long long after_polls;
    std::string when_shown;
    std::function<void()> action;
    int signal_number;
  };
  bool shown(const std::string& text) const;

  const Screen& screen_;
  std::deque<Entry> entries_;
  long long polls_since_key_ = 0;
  long long total_polls_ = 0;
  long long total_waits_ = 0;
};

}  // namespace lum::testing
