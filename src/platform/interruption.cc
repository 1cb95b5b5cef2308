#include "platform/interruption.h"

#include <csignal>
#include <initializer_list>

namespace lum {
namespace {

volatile std::sig_atomic_t recorded_signal = 0;

void record_signal(int signal_number) { recorded_signal = signal_number; }

}  // namespace

void defer_interrupts() {
  struct sigaction action {};
  action.sa_handler = record_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
}

int pending_interrupt() noexcept { return static_cast<int>(recorded_signal); }

}  // namespace lum
