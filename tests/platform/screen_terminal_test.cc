#include "platform/screen_terminal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/interruption.h"

namespace lum::testing {
namespace {

using Calls = std::vector<std::string>;

// A terminal whose system is a log of the calls made to it; each read of
// keys hands out the next burst, if any.
class LoggedTerminal : public ScreenTerminal {
 public:
  explicit LoggedTerminal(const Screen& screen) : ScreenTerminal(screen) {}

  // The calls since the last look.
  Calls take_calls() { return std::exchange(calls_, {}); }

  bool fits = true;
  std::deque<std::vector<TerminalKey>> bursts;
  bool gone = false;  // the next await finds the terminal gone

 private:
  bool fits_model() override { return fits; }
  void write_size_notice(std::string_view notice) override { calls_.push_back("notice " + std::string(notice)); }
  void write_model(bool all, int row, int column) override {
    calls_.push_back(std::string(all ? "all " : "model ") + std::to_string(row) + "," + std::to_string(column));
  }
  void set_cursor(bool underline) override { calls_.push_back(underline ? "underline" : "hide"); }
  void ring(std::size_t bells) override { calls_.push_back("ring " + std::to_string(bells)); }
  void read_burst(bool wait, std::vector<TerminalKey>& burst) override {
    calls_.push_back(wait ? "wait" : "read");
    if (bursts.empty()) return;
    burst = bursts.front();
    bursts.pop_front();
  }
  bool await_keys(std::chrono::milliseconds) override {
    calls_.push_back("await");
    if (gone) {
      note_interrupt(SIGTERM);
      return false;
    }
    read_keys(false);
    return has_queued_keys();
  }

  Calls calls_;
};

TEST(ScreenTerminal, DrawsWhatChangedWithTheCursorHiddenOrShownAroundIt) {
  Screen screen;
  LoggedTerminal terminal(screen);
  terminal.present();
  EXPECT_EQ(terminal.take_calls(), (Calls{"all 1,1", "underline"}));
  terminal.present();
  EXPECT_EQ(terminal.take_calls(), Calls{});

  // A full row waits for its wrap: the cursor stands in the last column.
  screen.locate(25, 1);
  screen.print(std::string(Screen::kColumns, 'x'));
  screen.beep();
  screen.beep();
  terminal.present();
  EXPECT_EQ(terminal.take_calls(), (Calls{"model 25,80", "ring 2"}));

  // A waiting cursor is hidden before the text shows.
  screen.locate(3, 4, CursorStyle::kWaiting);
  terminal.present();
  EXPECT_EQ(terminal.take_calls(), (Calls{"hide", "model 3,4"}));
  screen.locate(3, 5, CursorStyle::kEntry);
  terminal.present();
  EXPECT_EQ(terminal.take_calls(), (Calls{"model 3,5", "underline"}));
}

TEST(ScreenTerminal, AWindowTooSmallShowsTheNoticeOnceDropsKeysAndIsRedrawnWholeOnceItFits) {
  Screen screen;
  LoggedTerminal terminal(screen);
  terminal.present();
  terminal.take_calls();

  terminal.fits = false;
  terminal.present();
  EXPECT_EQ(terminal.take_calls(), (Calls{"hide", "notice Please make the window at least 80 x 25"}));
  screen.print("changed");
  screen.beep();
  terminal.present();
  EXPECT_EQ(terminal.take_calls(), Calls{"ring 1"});
  // The first poll looks at the terminal; what it reads acts on nothing seen.
  terminal.bursts.push_back({TerminalKey::character('a')});
  EXPECT_EQ(terminal.poll_key(), std::nullopt);
  EXPECT_EQ(terminal.take_calls(), Calls{"read"});

  terminal.fits = true;
  terminal.present();
  EXPECT_EQ(terminal.take_calls(), (Calls{"all 1,8", "underline"}));
}

TEST(ScreenTerminal, KeysReadTogetherAreQueuedAndAPollLooksOnlyEverySoManyAsks) {
  Screen screen;
  LoggedTerminal terminal(screen);
  terminal.bursts.push_back({TerminalKey::named("KEY_UP"), TerminalKey::character('a')});
  EXPECT_EQ(terminal.wait_key(), key::kExtended);
  // Drawn before the read waits.
  EXPECT_EQ(terminal.take_calls(), (Calls{"all 1,1", "underline", "wait"}));
  EXPECT_EQ(terminal.wait_key(), key::scan::kUp);
  EXPECT_EQ(terminal.poll_key(), std::optional<std::uint8_t>('a'));
  EXPECT_EQ(terminal.take_calls(), Calls{});

  EXPECT_EQ(terminal.poll_key(), std::nullopt);
  EXPECT_EQ(terminal.take_calls(), Calls{"read"});
  for (int ask = 1; ask < 64; ++ask) EXPECT_EQ(terminal.poll_key(), std::nullopt);
  EXPECT_EQ(terminal.take_calls(), Calls{});
}

TEST(ScreenTerminal, AWaitWhoseKeyCleansUpEndsAsEscOnASignalOrAGoneTerminal) {
  Screen screen;
  LoggedTerminal terminal(screen);
  DeferredInterrupts deferred;

  terminal.bursts.push_back({});
  terminal.bursts.push_back({TerminalKey::character('x')});
  EXPECT_EQ(terminal.wait_key(), 'x');
  EXPECT_EQ(terminal.take_calls(), (Calls{"all 1,1", "underline", "await", "read", "await", "read"}));

  note_interrupt(SIGINT);
  terminal.bursts.push_back({TerminalKey::character('y')});
  EXPECT_EQ(terminal.wait_key(), key::kEsc);
  EXPECT_EQ(terminal.take_calls(), Calls{});
  clear_interrupt();

  terminal.gone = true;
  EXPECT_EQ(terminal.wait_key(), key::kEsc);
  EXPECT_EQ(terminal.take_calls(), Calls{"await"});
  EXPECT_EQ(pending_interrupt(), SIGTERM);
  clear_interrupt();
}

}  // namespace
}  // namespace lum::testing
