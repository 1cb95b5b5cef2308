#pragma once

// Windows only: the console's control events (Ctrl-C, Ctrl-Break, the
// window closed, the user logged off, the system shut down) as the signals
// the program takes as Esc. The console calls its handlers on a thread of
// its own.

namespace lum {

// The signal number an event is taken as: Ctrl-C SIGINT, Ctrl-Break
// SIGBREAK, and the console's end (its window closed, a log-off, a shut-down)
// as SIGHUP is on a terminal; 0 for an event the program leaves alone.
int signal_for_console_event(unsigned long event) noexcept;

// The handler defer_interrupts() installs: notes the event's signal. For
// the console's end it then waits for the program to clean up and exit,
// within the few seconds the system gives before it ends the process.
int __stdcall note_console_event(unsigned long event) noexcept;

// Waits as note_console_event() does after the console's end: returns only
// if the program has not exited after `milliseconds`.
void wait_for_exit_after_console_end(unsigned long milliseconds) noexcept;

}  // namespace lum
