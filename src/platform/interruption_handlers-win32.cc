// The handlers of interruption.h on Windows: the console's control events.
#include <windows.h>

#include <csignal>

#include "platform/console_events.h"
#include "platform/interruption.h"

namespace lum {
namespace {

// SIGHUP's number on POSIX systems: a closed console ends the program with
// 129, as a closed terminal does.
constexpr int kConsoleEndSignal = 1;

// The system ends the process some five seconds after a close event; the
// clean-up gets most of them.
constexpr unsigned long kCleanUpTime = 4500;

}  // namespace

int signal_for_console_event(unsigned long event) noexcept {
  switch (event) {
    case CTRL_C_EVENT: return SIGINT;
    case CTRL_BREAK_EVENT: return SIGBREAK;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: return kConsoleEndSignal;
    default: return 0;
  }
}

int __stdcall note_console_event(unsigned long event) noexcept {
  const int signal_number = signal_for_console_event(event);
  if (signal_number == 0) return FALSE;
  note_interrupt(signal_number);
  // Returning would end the process at once: the conversion's poll sees the
  // signal, cleans up and the program exits while this waits.
  if (signal_number == kConsoleEndSignal) wait_for_exit_after_console_end(kCleanUpTime);
  return TRUE;
}

void wait_for_exit_after_console_end(unsigned long milliseconds) noexcept { ::Sleep(milliseconds); }

void defer_interrupts() { ::SetConsoleCtrlHandler(note_console_event, TRUE); }

// Windows has no signal for a write beyond a size limit or into a closed
// pipe: the write fails on its own.
void ignore_write_signals() {}

}  // namespace lum
