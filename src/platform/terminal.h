#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/keyboard.h"
#include "platform/screen.h"

namespace lum {

// The real terminal: draws the screen model into it (throttled, and always
// before a waiting read) and reads its keys as PC key codes. All terminal
// set-up and teardown lives here; the terminal is restored on every way out,
// Ctrl-C, SIGTERM and SIGHUP included.
class Terminal : public Keyboard {
 public:
  // Takes over the terminal. Null, after one line on standard error, when
  // standard input or output is not a terminal.
  static std::unique_ptr<Terminal> open(const Screen& screen);
  ~Terminal() override;  // restores the terminal

  std::uint8_t wait_key() override;
  std::optional<std::uint8_t> poll_key() override;

  // Draws the screen model now.
  void present();

 private:
  explicit Terminal(const Screen& screen);
  const Screen& screen_;
};

}  // namespace lum
