#include "platform/interruption.h"

#include <csignal>

namespace lum {

volatile std::sig_atomic_t interruption_detail::g_pending = 0;

namespace {

using interruption_detail::g_pending;

volatile std::sig_atomic_t g_deferring_depth = 0;

}  // namespace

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
