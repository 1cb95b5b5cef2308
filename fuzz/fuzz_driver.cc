#include "fuzz_driver.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>

#include "app/program.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "shell/session.h"

namespace lum::fuzz {
namespace {

bool shows(const Screen& screen, int row, int column, std::string_view text) {
  return screen.text(row, column, static_cast<int>(text.size())) == text;
}

// Needs both the title and the prompt, so one matching text alone does not count as the menu.
bool menu_shown(const Screen& screen) {
  return shows(screen, 4, 33, "Main Menu") && shows(screen, 14, 20, "Please enter selection: ");
}

// A conversion may wait for a key at a message and at its completion; more
// waits than this without the menu mean that the program is stuck.
constexpr int kMostWaitsAfterNames = 4;

class FuzzKeyboard : public Keyboard {
 public:
  FuzzKeyboard(const Screen& screen, std::string keys, std::function<void(const Outcome&)> at_menu)
      : screen_(screen), keys_(keys.begin(), keys.end()), at_menu_(std::move(at_menu)) {}

  // The count of keys taken tells the first menu from the returning one: at the first, only the
  // title key has been taken, so the choice is still typed. From two on, a visible menu means the
  // operation is over.
  std::uint8_t wait_key() override {
    if (finished_) broken("the program waits for a key after \"0\" at the menu");
    // Title key and menu choice taken: the menu again means the operation ended.
    if (taken_ >= 2 && menu_shown(screen_)) {
      if (!keys_.empty()) broken("the menu came back before both names were typed");
      // Set before the callback and the "0", so that one more wait after them is reported as
      // broken.
      finished_ = true;
      at_menu_(outcome_);
      return '0';
    }
    if (!keys_.empty()) {
      ++taken_;
      std::uint8_t key = keys_.front();
      keys_.pop_front();
      return key;
    }
    note_screen();
    // Waits 1 to 4 after the names get a blank; the fifth aborts.
    if (++waits_after_names_ > kMostWaitsAfterNames) broken("the program keeps waiting for keys");
    return ' ';
  }

  std::optional<std::uint8_t> poll_key() override { return std::nullopt; }

  bool finished() const { return finished_; }
  const Outcome& outcome() const { return outcome_; }

 private:
  // The flags are only ever set, so a message seen at an earlier wait is kept, while the rows are
  // overwritten and end up showing the last wait.
  void note_screen() {
    if (shows(screen_, 12, 29, "Successful Completion")) outcome_.completed = true;
    if (shows(screen_, 15, 20, "Unrecoverable error #")) {
      outcome_.unrecoverable = true;
      // Columns 20 to kColumns inclusive are kColumns - 19 cells.
      outcome_.error_row = screen_.text(15, 20, Screen::kColumns - 19);
    }
    if (shows(screen_, 11, 6, "The disk is full")) outcome_.disk_full = true;
    if (shows(screen_, 7, 25, "No such file or directory found")) outcome_.no_such_file = true;
    for (int row = 1; row <= Screen::kRows; ++row) outcome_.rows_at_end[row] = screen_.row_text(row);
  }

  const Screen& screen_;
  std::deque<std::uint8_t> keys_;
  std::function<void(const Outcome&)> at_menu_;
  Outcome outcome_;
  int taken_ = 0;
  int waits_after_names_ = 0;
  bool finished_ = false;
};

}  // namespace

void broken(const char* what, const std::string& detail) {
  std::fprintf(stderr, "broken invariant: %s\n%s\n", what, detail.c_str());
  std::abort();
}

Outcome run_program_once(testing::MemoryFileSystem& files, char choice, std::string_view first_name,
                         std::string_view second_name, const std::function<void(const Outcome&)>& at_menu) {
  std::string keys = std::string(" ") + choice;
  keys.append(first_name).append("\r").append(second_name).append("\r");
  Screen screen;
  FuzzKeyboard keyboard(screen, keys, at_menu);
  FixedClock clock(Date{1992, 3, 5});
  Session session(screen, keyboard, files, clock);
  int status = run_program(session, program_operations());
  if (!keyboard.finished()) broken("the program ended without coming back to the menu");
  if (status != 0) broken("the program ended with a status other than 0");
  return keyboard.outcome();
}

}  // namespace lum::fuzz
