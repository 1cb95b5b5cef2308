#include "program_run.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <stdexcept>

#include "app/program.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/posix_file_system.h"
#include "platform/screen.h"
#include "shell/session.h"

namespace lum::bench {
namespace {

bool shows(const Screen& screen, int row, int column, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (screen.cell(row, column + static_cast<int>(i)).ch != static_cast<std::uint8_t>(text[i])) return false;
  }
  return true;
}

std::string screen_text(const Screen& screen) {
  std::string text;
  for (int row = 1; row <= Screen::kRows; ++row) {
    std::string line = screen.row_text(row);
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  return text;
}

// Types the script at the program's key waits and never has a key for a
// poll. Notes when the conversion starts, when pass 3 shows its first row
// and when the menu is back.
class BenchKeyboard : public Keyboard {
 public:
  BenchKeyboard(const Screen& screen, std::string keys, std::size_t start_after)
      : screen_(screen), keys_(keys.begin(), keys.end()), start_after_(start_after) {}

  std::uint8_t wait_key() override {
    if (started_ && !ended_) {
      if (shows(screen_, 12, 29, "Successful Completion")) {
        completed_ = true;
      } else {
        // The menu after the final key, or an error message: the end.
        end_ = Clock::now();
        ended_ = true;
        if (!completed_) last_screen_ = screen_text(screen_);
      }
    }
    if (keys_.empty()) throw std::runtime_error("the program waits for a key after the script");
    std::uint8_t key = keys_.front();
    keys_.pop_front();
    if (++taken_ == start_after_) {
      started_ = true;
      start_ = Clock::now();
    }
    return key;
  }

  std::optional<std::uint8_t> poll_key() override {
    // The screen is looked at every few polls: the program polls before every
    // line, and the bench's looks are not the program's time.
    if (watching_creating_ && polls_++ % 64 == 0 && shows(screen_, 9, 1, "Creating")) {
      watching_creating_ = false;
      index_passes_end_ = Clock::now();
      index_passes_peak_ = peak_memory_kib();
    }
    return std::nullopt;
  }

  void watch_creating() { watching_creating_ = true; }
  const std::string& last_screen() const { return last_screen_; }
  bool completed() const { return completed_; }
  double seconds() const { return std::chrono::duration<double>(end_ - start_).count(); }
  double index_passes_seconds() const {
    return watching_creating_ ? 0 : std::chrono::duration<double>(index_passes_end_ - start_).count();
  }
  std::uint64_t index_passes_peak() const { return index_passes_peak_; }

 private:
  const Screen& screen_;
  std::deque<std::uint8_t> keys_;
  std::size_t start_after_;
  std::size_t taken_ = 0;
  unsigned polls_ = 0;
  bool started_ = false, ended_ = false, completed_ = false, watching_creating_ = false;
  Clock::time_point start_, end_, index_passes_end_;
  std::uint64_t index_passes_peak_ = 0;
  std::string last_screen_ = "(the menu choice started nothing)\n";
};

}  // namespace

std::uint64_t peak_memory_kib() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  std::uint64_t kib = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, "VmHWM:", 6) == 0) {
      kib = std::strtoull(line + 6, nullptr, 10);
      break;
    }
  }
  std::fclose(status);
  return kib;
}

ConversionRun run_conversion(const std::string& folder, char choice, const std::string& first_name,
                             const std::string& second_name) {
  // Title key, menu choice, the two names, the key after "Successful
  // Completion", and "0" at the menu.
  std::string keys = std::string(" ") + choice + first_name + "\r" + second_name + "\r";
  const std::size_t start_after = keys.size();
  keys += " 0";

  Screen screen;
  BenchKeyboard keyboard(screen, keys, start_after);
  if (choice == '1') keyboard.watch_creating();
  PosixFileSystem files(folder);
  FixedClock clock(Date{1992, 3, 5});
  Session session(screen, keyboard, files, clock);
  ConversionRun run;
  try {
    run_program(session, program_operations());
  } catch (const std::runtime_error&) {
    // Out of keys: something other than a conversion asked for them.
  }
  run.completed = keyboard.completed();
  run.seconds = keyboard.seconds();
  run.index_passes_seconds = keyboard.index_passes_seconds();
  run.index_passes_peak_kib = keyboard.index_passes_peak();
  if (!run.completed) run.screen = keyboard.last_screen();
  return run;
}

}  // namespace lum::bench
