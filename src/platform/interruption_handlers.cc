// The handlers of interruption.h on POSIX systems: signals.
#include <signal.h>

#include <initializer_list>

#include "platform/interruption.h"

namespace lum {
namespace {

extern "C" void note_only(int signal_number) { note_interrupt(signal_number); }

}  // namespace

void defer_interrupts() {
  struct sigaction action {};
  action.sa_handler = note_only;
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

}  // namespace lum
