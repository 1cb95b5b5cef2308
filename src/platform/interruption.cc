/*
 * Shares two process-wide values between signal handlers and ordinary code: the number of the
 * first signal noted, which stays until cleared, and a depth that the guard objects move and
 * handlers can read.
 */
#include "platform/interruption.h"

#include <signal.h>

#include <csignal>
#include <initializer_list>

namespace lum {

volatile std::sig_atomic_t interruption_detail::g_pending = 0;

namespace {

using interruption_detail::g_pending;

volatile std::sig_atomic_t g_deferring_depth = 0;

extern "C" void note_only(int signal_number) { note_interrupt(signal_number); }

}  // namespace

void defer_interrupts() {
  struct sigaction action {};
  action.sa_handler = note_only;
  // The handler runs with every blockable signal held back, and SA_RESTART lets the restartable
  // system calls it interrupts carry on.
  action.sa_flags = SA_RESTART;
  sigfillset(&action.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
}

void ignore_write_signals() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  for (int s : {SIGXFSZ, SIGPIPE}) sigaction(s, &action, nullptr);
}

void note_interrupt(int signal_number) noexcept {
  if (g_pending == 0) g_pending = signal_number;
}

void clear_interrupt() noexcept { g_pending = 0; }

DeferredInterrupts::DeferredInterrupts() noexcept { g_deferring_depth = g_deferring_depth + 1; }

DeferredInterrupts::~DeferredInterrupts() { g_deferring_depth = g_deferring_depth - 1; }

ImmediateInterrupts::ImmediateInterrupts() noexcept : saved_depth_(static_cast<int>(g_deferring_depth)) {
  // The old depth is saved, not counted down, so nesting survives: 2 becomes 0 here and 2 again at
  // the end.
  g_deferring_depth = 0;
}

ImmediateInterrupts::~ImmediateInterrupts() { g_deferring_depth = saved_depth_; }

bool interrupts_deferred() noexcept { return g_deferring_depth > 0; }

}  // namespace lum
