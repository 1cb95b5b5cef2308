#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/screen.h"
#include "shell/main_menu.h"
#include "shell/session.h"
#include "support/memory_file_system.h"
#include "support/scripted_keyboard.h"
#include "support/temporary_folder.h"

namespace lum::testing {

// The whole program in-process: a scripted keyboard, the screen model, and
// a temporary folder (or in-memory files). A test lists what the user types,
// runs the program, and reads what the screen and the files then show.
//
//   Harness h;
//   h.any_key().keys("1").type("family").type("family");
//   h.run();
//   EXPECT_EQ(h.text(12, 29, 21), "Successful Completion");
class Harness {
 public:
  enum class Storage { kTemporaryFolder, kMemory };

  explicit Harness(Storage storage = Storage::kTemporaryFolder);
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // --- What the user types -------------------------------------------------
  Harness& keys(std::string_view codes);
  Harness& key(std::uint8_t code);
  Harness& any_key() { return key(' '); }
  Harness& enter() { return key(13); }
  Harness& esc() { return key(27); }
  Harness& backspace() { return key(8); }
  // A key without a character: code 0, then its scan code.
  Harness& extended(std::uint8_t scan_code) { return key(0).key(scan_code); }
  // A name typed into a field and Enter.
  Harness& type(std::string_view name) { return keys(name).enter(); }
  // Esc held back until the program has polled the keyboard n times.
  Harness& esc_after_polls(long long polls);
  Harness& key_when_shown(std::uint8_t code, std::string text);
  // SIGINT, SIGTERM or SIGHUP as the terminal's handler notes it, at the
  // first poll once the text is shown (see ScriptedKeyboard).
  Harness& signal_when_shown(int signal_number, std::string text);
  // Runs at the program's next wait for a key.
  Harness& then(std::function<void()> check);

  // --- Running -------------------------------------------------------------
  struct Outcome {
    bool ended = false;  // the program ended (else: it waits for a key)
    int status = 0;
  };
  // Runs the program from its start until it ends or waits for a key that
  // the script does not hold.
  Outcome run();
  MenuOperations operations;
  // A session on the harness's screen, keys and files, for driving one
  // piece of the program directly.
  Session session() { return Session(screen_, keyboard_, *fs_, clock_); }

  // --- What the screen shows -----------------------------------------------
  Screen& screen() { return screen_; }
  std::string text(int row, int column, int length) const { return screen_.text(row, column, length); }
  // The row without its trailing blanks.
  std::string row(int r) const;
  std::uint8_t colour(int row, int column) const { return screen_.cell(row, column).colour; }
  long long beeps() const { return screen_.bells(); }
  ScriptedKeyboard& keyboard() { return keyboard_; }
  Clock& clock() { return clock_; }

  // --- Files (names relative to the folder the program runs in) -------------
  FileSystem& file_system() { return *fs_; }
  MemoryFileSystem* memory() { return memory_; }
  void write_file(const std::string& name, std::string_view bytes);
  std::string read_file(const std::string& name) const;
  bool exists(const std::string& name) const;
  void make_directory(const std::string& name);
  // The folder the program runs in (temporary-folder storage only).
  const std::string& folder() const { return folder_; }

 private:
  Screen screen_;
  ScriptedKeyboard keyboard_{screen_};
  FixedClock clock_{Date{1992, 3, 5}};
  std::unique_ptr<FileSystem> fs_;
  MemoryFileSystem* memory_ = nullptr;
  std::unique_ptr<TemporaryFolder> temporary_;
  std::string folder_;
};

// A GEDCOM text from lines: each line followed by CR LF.
std::string gedcom(std::initializer_list<std::string_view> lines);

}  // namespace lum::testing
