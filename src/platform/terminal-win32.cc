// The terminal on the Win32 console: the screen model drawn into a screen
// buffer of its own with WriteConsoleOutputW (the PC's colour attributes
// are the console's), keys read with ReadConsoleInputW and handed to the
// same translation as the curses names, and the console's buffer, modes
// and cursor given back however the program ends. The curses members of
// the class stay unused here.
#include "platform/terminal.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console_events.h"
#include "platform/cp437.h"
#include "platform/interruption.h"
#include "platform/key_translation.h"

namespace lum {
namespace {

// The console as the program found it, given back by restore_console():
// from the destructor, and from the control handler when the program ends
// there.
struct SavedConsole {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;  // the buffer that was active
  HANDLE ours = INVALID_HANDLE_VALUE;    // the program's buffer
  DWORD input_mode = 0;
  CONSOLE_CURSOR_INFO cursor{};
  bool active = false;
};
SavedConsole g_console;

void restore_console() {
  if (!g_console.active) return;
  g_console.active = false;
  ::SetConsoleMode(g_console.input, g_console.input_mode);
  ::SetConsoleActiveScreenBuffer(g_console.output);
  ::SetConsoleCursorInfo(g_console.output, &g_console.cursor);
  ::CloseHandle(g_console.ours);
  g_console.ours = INVALID_HANDLE_VALUE;
}

// Ctrl-C, Ctrl-Break and the console's end: during a conversion noted, for
// it to stop as on Esc; anywhere else the program ends at once, on a
// restored console, with 128 + the signal.
BOOL WINAPI on_console_event(DWORD event) {
  const int signal_number = signal_for_console_event(event);
  if (signal_number == 0) return FALSE;
  if (interrupts_deferred()) return note_console_event(event);
  restore_console();
  ::ExitProcess(static_cast<UINT>(interrupt_exit_status(signal_number)));
}

bool is_console(HANDLE h) {
  DWORD mode = 0;
  return h != INVALID_HANDLE_VALUE && h != nullptr && ::GetConsoleMode(h, &mode) != 0;
}

// The window's size, in cells.
COORD window_size(HANDLE buffer) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(buffer, &info)) return {0, 0};
  return {static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1),
          static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1)};
}

// The curses name of a key without a character, as key_translation knows
// them; "" for a key that has a character or none the PC knows.
std::string key_name(const KEY_EVENT_RECORD& key) {
  const bool ctrl = (key.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  const bool shift = (key.dwControlKeyState & SHIFT_PRESSED) != 0;
  struct Named {
    WORD key;
    const char* plain;
    const char* with_ctrl;
  };
  static constexpr std::array<Named, 10> kNamed = {{
      {VK_UP, "KEY_UP", "kUP5"},
      {VK_DOWN, "KEY_DOWN", "kDN5"},
      {VK_LEFT, "KEY_LEFT", "kLFT5"},
      {VK_RIGHT, "KEY_RIGHT", "kRIT5"},
      {VK_HOME, "KEY_HOME", "kHOM5"},
      {VK_END, "KEY_END", "kEND5"},
      {VK_PRIOR, "KEY_PPAGE", "kPRV5"},
      {VK_NEXT, "KEY_NPAGE", "kNXT5"},
      {VK_INSERT, "KEY_IC", "kIC5"},
      {VK_DELETE, "KEY_DC", "kDC5"},
  }};
  for (const Named& n : kNamed) {
    if (n.key == key.wVirtualKeyCode) return ctrl ? n.with_ctrl : n.plain;
  }
  if (key.wVirtualKeyCode >= VK_F1 && key.wVirtualKeyCode <= VK_F12) {
    int number = key.wVirtualKeyCode - VK_F1 + 1;
    if (shift) number += 12;  // curses numbers Shift+F1 as F13
    return "KEY_F(" + std::to_string(number) + ")";
  }
  if (key.wVirtualKeyCode == VK_TAB && shift) return "KEY_BTAB";
  return {};
}

// The keys of one console input event, as the curses terminal reads them:
// a named key, a character, Alt with a character as Esc and the character.
void add_keys(const KEY_EVENT_RECORD& key, std::vector<TerminalKey>& burst) {
  if (!key.bKeyDown) return;
  const std::string name = key_name(key);
  char32_t ch = key.uChar.UnicodeChar;
  // The keys of control characters by their key when the console gives no
  // character (Wine's does so for a lone Esc).
  if (ch == 0) {
    switch (key.wVirtualKeyCode) {
      case VK_ESCAPE: ch = 27; break;
      case VK_RETURN: ch = 13; break;
      case VK_BACK: ch = 8; break;
      case VK_TAB: ch = 9; break;
      default: break;
    }
  }
  if (name.empty() && ch == 0) return;  // Shift, Ctrl, Alt alone
  // Alt Gr is Ctrl and Alt together, and types a character of its own.
  const DWORD state = key.dwControlKeyState;
  const bool alt =
      (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0 && (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) == 0;
  for (WORD i = 0; i < std::max<WORD>(key.wRepeatCount, 1); ++i) {
    if (!name.empty()) {
      burst.push_back(TerminalKey::named(name));
      continue;
    }
    if (alt) burst.push_back(TerminalKey::character(27));
    burst.push_back(TerminalKey::character(ch));
  }
}

}  // namespace

std::unique_ptr<Terminal> Terminal::open(const Screen& screen) {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (!is_console(input) || !is_console(output)) {
    std::fputs("lumconvert: standard input and output must be a console\n", stderr);
    return nullptr;
  }
  // A buffer of the program's own: the user's console comes back as it
  // was, as from a terminal's alternate screen.
  HANDLE ours = ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (ours == INVALID_HANDLE_VALUE) {
    std::fputs("lumconvert: cannot use the console\n", stderr);
    return nullptr;
  }
  // At least 80 x 25, so that a window smaller at the start can grow to
  // show the whole screen (a console's window is never larger than its
  // buffer).
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (::GetConsoleScreenBufferInfo(ours, &info) &&
      (info.dwSize.X < Screen::kColumns || info.dwSize.Y < Screen::kRows)) {
    ::SetConsoleScreenBufferSize(
        ours, {std::max<SHORT>(info.dwSize.X, Screen::kColumns), std::max<SHORT>(info.dwSize.Y, Screen::kRows)});
  }
  g_console.input = input;
  g_console.output = output;
  g_console.ours = ours;
  ::GetConsoleMode(input, &g_console.input_mode);
  ::GetConsoleCursorInfo(output, &g_console.cursor);
  // Keys one by one, unechoed, and the window's size changes; Ctrl-C stays
  // an event for the handler. No quick edit: a click must not stop the
  // program's output.
  ::SetConsoleMode(input, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
  ::SetConsoleActiveScreenBuffer(ours);
  g_console.active = true;
  ::SetConsoleCtrlHandler(on_console_event, TRUE);
  std::atexit(restore_console);
  return std::unique_ptr<Terminal>(new Terminal(screen, nullptr));
}

Terminal::Terminal(const Screen& screen, ::screen* curses_screen)
    : ScreenTerminal(screen), curses_screen_(curses_screen) {
  show_cursor(ShownCursor::kHidden);
}

Terminal::~Terminal() {
  ::SetConsoleCtrlHandler(on_console_event, FALSE);
  restore_console();
}

void Terminal::set_up_colours() {}

bool Terminal::fits_model() {
  const COORD size = window_size(g_console.ours);
  return size.X >= Screen::kColumns && size.Y >= Screen::kRows;
}

void Terminal::write_size_notice(std::string_view notice) {
  const COORD size = window_size(g_console.ours);
  const int width = std::max<int>(size.X, 1);
  const int height = std::max<int>(size.Y, 1);
  std::vector<CHAR_INFO> cells(static_cast<std::size_t>(width * height));
  for (CHAR_INFO& c : cells) {
    c.Char.UnicodeChar = L' ';
    c.Attributes = 7;
  }
  for (int i = 0; i < width && i < static_cast<int>(notice.size()); ++i) {
    cells[static_cast<std::size_t>(i)].Char.UnicodeChar = static_cast<WCHAR>(notice[static_cast<std::size_t>(i)]);
  }
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ::GetConsoleScreenBufferInfo(g_console.ours, &info);
  SMALL_RECT region = info.srWindow;
  ::WriteConsoleOutputW(g_console.ours, cells.data(), {static_cast<SHORT>(width), static_cast<SHORT>(height)}, {0, 0},
                        &region);
}

// The console takes the whole model at every drawing: `all` changes nothing.
void Terminal::write_model(bool /*all*/, int row, int column) {
  std::array<CHAR_INFO, Screen::kRows * Screen::kColumns> cells{};
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kColumns; ++c) {
      const Screen::Cell& cell = screen().cell(r, c);
      CHAR_INFO& out = cells[static_cast<std::size_t>((r - 1) * Screen::kColumns + c - 1)];
      out.Char.UnicodeChar = static_cast<WCHAR>(cp437_to_unicode(cell.ch));
      // The console's attributes are the PC's: blue, green, red, bright.
      out.Attributes = static_cast<WORD>(cell.colour & 15);
    }
  }
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ::GetConsoleScreenBufferInfo(g_console.ours, &info);
  const SHORT left = info.srWindow.Left;
  const SHORT top = info.srWindow.Top;
  SMALL_RECT region{left, top, static_cast<SHORT>(left + Screen::kColumns - 1),
                    static_cast<SHORT>(top + Screen::kRows - 1)};
  ::WriteConsoleOutputW(g_console.ours, cells.data(), {Screen::kColumns, Screen::kRows}, {0, 0}, &region);
  const COORD at{static_cast<SHORT>(left + column - 1), static_cast<SHORT>(top + row - 1)};
  ::SetConsoleCursorPosition(g_console.ours, at);
}

void Terminal::set_cursor(bool underline) {
  // An underline: the lowest fifth of the cell.
  CONSOLE_CURSOR_INFO info{20, underline ? TRUE : FALSE};
  ::SetConsoleCursorInfo(g_console.ours, &info);
}

void Terminal::ring(std::size_t bells) {
  const std::wstring text(bells, L'\a');
  DWORD written = 0;
  ::WriteConsoleW(g_console.ours, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void Terminal::read_burst(bool wait, std::vector<TerminalKey>& burst) {
  for (;;) {
    DWORD waiting = 0;
    if (!::GetNumberOfConsoleInputEvents(g_console.input, &waiting)) break;
    if (waiting == 0) {
      if (!wait || !burst.empty()) break;
      ::WaitForSingleObject(g_console.input, INFINITE);
      continue;
    }
    std::array<INPUT_RECORD, 64> events{};
    DWORD got = 0;
    if (!::ReadConsoleInputW(g_console.input, events.data(), static_cast<DWORD>(events.size()), &got)) break;
    for (DWORD i = 0; i < got; ++i) {
      const INPUT_RECORD& event = events[i];
      if (event.EventType == KEY_EVENT) {
        // Windows' console sends Ctrl-C to the handler; a console that
        // passes it on as a key (Wine's, on a terminal) gets the same.
        const KEY_EVENT_RECORD& key = event.Event.KeyEvent;
        if (key.bKeyDown && key.uChar.UnicodeChar == 3) {
          on_console_event(CTRL_C_EVENT);
          continue;
        }
        add_keys(key, burst);
      } else if (event.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        note_resize();
        if (wait && burst.empty()) present();
      }
    }
    // Whatever came with these keys is waiting now: taken without waiting.
    if (!burst.empty()) wait = false;
  }
}

// The console's end comes to the handler as an event, which it notes:
// nothing to tell here.
bool Terminal::await_keys(std::chrono::milliseconds timeout) {
  if (::WaitForSingleObject(g_console.input, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) return false;
  read_keys(false);
  return true;
}

}  // namespace lum
