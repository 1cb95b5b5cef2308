#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/screen.h"
#include "support/memory_file_system.h"

namespace lum::fuzz {

// What the screen showed at the waits of one operation after its names.
struct Outcome {
  bool completed = false;      // "Successful Completion"
  bool unrecoverable = false;  // "Unrecoverable error # ..."
  bool disk_full = false;
  bool no_such_file = false;
  std::string error_row;                       // row 15 at the unrecoverable message
  std::string rows_at_end[Screen::kRows + 1];  // the screen at the operation's last wait
};

// Runs the whole program on the in-memory files: the title key, the menu
// choice and the two names, then any key at every further wait. When the
// menu is back, `at_menu` checks the files and the program is ended with "0".
// A program that keeps asking for keys, or that ends without coming back to
// the menu, is a broken invariant.
Outcome run_program_once(testing::MemoryFileSystem& files, char choice, std::string_view first_name,
                         std::string_view second_name, const std::function<void(const Outcome&)>& at_menu);

// Reports a broken invariant and aborts, so that the fuzzer keeps the input.
[[noreturn]] void broken(const char* what, const std::string& detail = "");

}  // namespace lum::fuzz
