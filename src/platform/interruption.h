#pragma once

// SIGINT, SIGTERM and SIGHUP during a conversion stop it as Esc does: the
// signal is only noted, the conversion's next poll for Esc sees it, and the
// program then ends with 128 + the signal's number. Outside a conversion the
// terminal's handlers end the program at once.

#include <csignal>

namespace lum {

// Installs handlers for SIGINT, SIGTERM and SIGHUP that only note the signal:
// for a program without a terminal, whose conversion always runs.
void defer_interrupts();

// SIGXFSZ (a file-size limit reached) and SIGPIPE (a pipe closed) would end
// the program in the middle of a write; ignored, the write fails instead
// (EFBIG, EPIPE) and the conversion cleans up as after a full disk.
void ignore_write_signals();

namespace interruption_detail {
extern volatile std::sig_atomic_t g_pending;
}  // namespace interruption_detail

// The noted signal's number, 0 when none. Inline: a conversion asks before
// every line.
inline int pending_interrupt() noexcept { return static_cast<int>(interruption_detail::g_pending); }

// Notes a signal as the handlers do (async-signal-safe); the first one noted
// stays. Tests raise a signal at a chosen moment this way.
void note_interrupt(int signal_number) noexcept;
// Forgets the noted signal (for tests that run the program more than once).
void clear_interrupt() noexcept;

// The exit status after a signal.
inline int interrupt_exit_status(int signal_number) noexcept { return 128 + signal_number; }

// While one lives, a conversion runs: the terminal's handlers note the
// signal instead of ending the program. Nestable.
class DeferredInterrupts {
 public:
  DeferredInterrupts() noexcept;
  ~DeferredInterrupts();
  DeferredInterrupts(const DeferredInterrupts&) = delete;
  DeferredInterrupts& operator=(const DeferredInterrupts&) = delete;
};

// While one lives, signals end the program at once even inside a
// conversion: a key wait is a wait, whoever waits.
class ImmediateInterrupts {
 public:
  ImmediateInterrupts() noexcept;
  ~ImmediateInterrupts();
  ImmediateInterrupts(const ImmediateInterrupts&) = delete;
  ImmediateInterrupts& operator=(const ImmediateInterrupts&) = delete;

 private:
  int saved_depth_;
};

// True while a DeferredInterrupts lives (and no ImmediateInterrupts since).
// Async-signal-safe: the terminal's handlers ask it.
bool interrupts_deferred() noexcept;

}  // namespace lum
