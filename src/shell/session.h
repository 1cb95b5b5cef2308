#pragma once

#include <cstdint>
#include <string_view>

#include "common/error_stage.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/file_table.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace lum {

// Thrown to end the program with this status: a signal came during a
// conversion and found no poll for Esc before a key wait.
struct Interrupted {
  int status;
};

// The platform the program runs on and the state that every operation
// shares. The state of one operation lives in that operation's object, which
// the menu makes anew for every run, so that nothing survives ReturnToMenu.
class Session {
 public:
  Session(Screen& on_screen, Keyboard& from_keyboard, FileSystem& fs, Clock& system_clock)
      : screen(on_screen), keyboard(from_keyboard), files(fs), clock(system_clock) {}

  Screen& screen;
  Keyboard& keyboard;
  FileTable files;
  Clock& clock;

  // The file operation under way, which decides how an error is recovered.
  Stage error_stage = Stage::kNone;

  // Back to the state at program start: every file closed (a staged output
  // that was not published removed), the run's inputs forgotten, stage 0.
  void reset();

  // Reads one key code, waiting for it. What was written so far is put on
  // the disk first, so that nothing the user may look at is held back.
  // A signal noted during a conversion ends the program here (Interrupted);
  // one that comes during the wait ends it at once.
  std::uint8_t wait_key();
  // The key wait: reads one key and discards it.
  void wait_for_key() { wait_key(); }
  // The key wait under a message whose key cleans up: a signal that comes
  // before or during it stands for the key, so that the clean-up runs, and
  // stays noted, so that the program then ends as a signal ends it (at the
  // menu's return, or at the next key wait).
  void wait_for_key_or_signal();
  // Takes a waiting key, if any; true when it is Esc, or when a signal is
  // pending (see platform/interruption.h), which stops a conversion as Esc.
  bool esc_pressed();

  void print_at(int row, int column, std::string_view text);
  void print_line_at(int row, int column, std::string_view text);
};

}  // namespace lum
