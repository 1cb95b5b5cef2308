// Ctrl-C, Ctrl-Break and the console's end through the handler the program
// installs: what Wine's console cannot send is sent here in-process.
#include <windows.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "fault/fault_plan.h"
#include "platform/console_events.h"
#include "platform/interruption.h"
#include "support/harness.h"

namespace lum::testing {
namespace {

TEST(ConsoleEvents, EachEventIsTakenAsItsSignal) {
  EXPECT_EQ(signal_for_console_event(CTRL_C_EVENT), SIGINT);
  EXPECT_EQ(signal_for_console_event(CTRL_BREAK_EVENT), SIGBREAK);
  for (DWORD end : {CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT}) {
    EXPECT_EQ(signal_for_console_event(end), 1) << end;  // as SIGHUP: 129
  }
  EXPECT_EQ(signal_for_console_event(77), 0);
  // The handler leaves an unknown event to the next one.
  EXPECT_FALSE(note_console_event(77));
  EXPECT_EQ(pending_interrupt(), 0);
}

TEST(ConsoleEvents, CtrlBreakIsNotedAndTheFirstEventStays) {
  clear_interrupt();
  EXPECT_TRUE(note_console_event(CTRL_BREAK_EVENT));
  EXPECT_TRUE(note_console_event(CTRL_C_EVENT));
  EXPECT_EQ(pending_interrupt(), SIGBREAK);
  clear_interrupt();
}

// The console's end: the handler notes it at once and then holds the
// system's ending of the process back while the conversion cleans up.
TEST(ConsoleEvents, TheWindowClosedIsNotedBeforeTheHandlerWaits) {
  clear_interrupt();
  std::thread handler([] { note_console_event(CTRL_CLOSE_EVENT); });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (pending_interrupt() == 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(pending_interrupt(), 1);
  handler.detach();  // it waits for the program's end
  clear_interrupt();
}

// In a conversion each event stops it with Esc's clean-up, and the program
// ends with 128 + its signal.
TEST(ConsoleEvents, AnEventDuringTheImportCleansUpAsEsc) {
  const std::string gedcom = small_family_gedcom();
  auto stop = [&](int signal_number) {
    Harness h(Harness::Storage::kMemory);
    h.write_file("family.ged", gedcom);
    h.any_key().keys("1family\routp\r");
    if (signal_number == 0) {
      h.key_when_shown(27, "Finding Families");
    } else {
      h.signal_when_shown(signal_number, "Finding Families");
    }
    Harness::Outcome outcome = h.run();
    return std::make_pair(outcome, all_files(*h.memory()));
  };
  const auto esc = stop(0);
  ASSERT_FALSE(esc.first.ended);
  for (DWORD event : {CTRL_C_EVENT, CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT}) {
    const int signal_number = signal_for_console_event(event);
    const auto stopped = stop(signal_number);
    EXPECT_TRUE(stopped.first.ended) << event;
    EXPECT_EQ(stopped.first.status, 128 + signal_number) << event;
    EXPECT_EQ(stopped.second, esc.second) << event;
  }
}

}  // namespace
}  // namespace lum::testing
