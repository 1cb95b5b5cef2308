#include "platform/terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/interruption.h"
#include "platform/key_translation.h"
#include "platform/keyboard.h"

// Last: curses and its terminal database define many macros. The wide API
// (get_wch, setcchar) is asked for here rather than got by way of a C
// library's default feature macros.
#define NCURSES_NOMACROS
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

namespace lum {
namespace {

constexpr int kEscDelayMs = 25;

// Keys that some terminal descriptions lack, in the forms that common
// terminals and tmux send: without these they would arrive as loose bytes.
// Keys that curses has no code for get one of ours, above curses' codes.
struct ExtraKey {
  const char* sequence;
  int curses_code;   // or 0 for a code of our own
  const char* name;  // the key's name for key_translation
};
constexpr std::array<ExtraKey, 15> kExtraKeys = {{
    {"\033OM", KEY_ENTER, "KEY_ENTER"},
    {"\033[1~", KEY_HOME, "KEY_HOME"},
    {"\033[4~", KEY_END, "KEY_END"},
    {"\033[7~", KEY_HOME, "KEY_HOME"},
    {"\033[8~", KEY_END, "KEY_END"},
    {"\033[H", KEY_HOME, "KEY_HOME"},
    {"\033[F", KEY_END, "KEY_END"},
    {"\033OH", KEY_HOME, "KEY_HOME"},
    {"\033OF", KEY_END, "KEY_END"},
    {"\033Ok", 0, "kpADD"},
    {"\033Om", 0, "kpSUB"},
    {"\033Oj", 0, "kpMUL"},
    {"\033Oo", 0, "kpDIV"},
    {"\033Ol", 0, "kpCMA"},
    {"\033On", 0, "kpDOT"},
}};
constexpr int kOwnCodeBase = 0x6000;

// --- Restoring the terminal from a signal handler ---------------------------
// Only async-signal-safe calls there: the bytes that undo our terminal
// settings are prepared beforehand and written as they are, and the saved
// terminal modes are put back with tcsetattr.
char g_restore_bytes[256];
std::size_t g_restore_length = 0;
struct termios g_saved_modes;
bool g_have_saved_modes = false;
constexpr std::array<int, 3> kExitSignals = {SIGINT, SIGTERM, SIGHUP};

void restore_terminal_from_handler() {
  if (g_restore_length > 0) {
    ssize_t ignored = ::write(STDOUT_FILENO, g_restore_bytes, g_restore_length);
    (void)ignored;
  }
  if (g_have_saved_modes) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_modes);
}

[[noreturn]] void restore_and_exit(int signal_number) {
  restore_terminal_from_handler();
  _exit(interrupt_exit_status(signal_number));
}

// During a conversion the signal is noted for it to stop as on Esc;
// anywhere else the program ends at once.
extern "C" void on_exit_signal(int signal_number) {
  if (interrupts_deferred()) {
    note_interrupt(signal_number);
    return;
  }
  restore_and_exit(signal_number);
}

// SIGQUIT keeps its own meaning (a core dump where allowed), on a restored
// terminal: the default action is put back and the signal raised again; it
// arrives as this handler returns.
extern "C" void on_quit_signal(int signal_number) {
  restore_terminal_from_handler();
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

void install_exit_signals() {
  struct sigaction action {};
  action.sa_handler = on_exit_signal;
  // A noted signal must not break the conversion's reads and writes.
  action.sa_flags = SA_RESTART;
  sigfillset(&action.sa_mask);
  for (int s : kExitSignals) sigaction(s, &action, nullptr);
  action.sa_handler = on_quit_signal;
  sigaction(SIGQUIT, &action, nullptr);
}

void reset_exit_signals() {
  for (int s : kExitSignals) signal(s, SIG_DFL);
  signal(SIGQUIT, SIG_DFL);
}

// A string capability of the terminal, or empty.
std::string capability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

void prepare_restore_bytes(const std::string& default_cursor) {
  std::string bytes =
      capability("sgr0") + default_cursor + capability("cnorm") + capability("rmkx") + capability("rmcup");
  g_restore_length = std::min(bytes.size(), sizeof g_restore_bytes);
  std::memcpy(g_restore_bytes, bytes.data(), g_restore_length);
}

// Writes bytes to the terminal after everything curses has sent.
void emit(std::string_view bytes) {
  std::fflush(stdout);
  while (!bytes.empty()) {
    ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Wide output needs a UTF-8 character type; without one curses shows blanks.
void choose_utf8_locale() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// PC colours number blue, green, red from the lowest bit; curses numbers
// red, green, blue.
short curses_base_colour(int pc_colour) {
  int low = pc_colour & 7;
  return static_cast<short>(((low & 1) << 2) | (low & 2) | ((low & 4) >> 2));
}

short pair_of(std::uint8_t pc_colour) { return static_cast<short>((pc_colour & 15) + 1); }

// False for a known terminal type without cursor addressing ("dumb"), where
// the screen would come out as one long line. An unknown type is left to
// newterm, which refuses it.
bool can_place_cursor() {
  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) return true;
  bool addressable = !capability("cup").empty();
  del_curterm(cur_term);
  return addressable;
}

}  // namespace

std::unique_ptr<Terminal> Terminal::open(const Screen& screen) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("lumconvert: standard input and output must be a terminal\n", stderr);
    return nullptr;
  }
  choose_utf8_locale();
  g_have_saved_modes = tcgetattr(STDIN_FILENO, &g_saved_modes) == 0;
  // Ours before curses starts, so that curses leaves them to us.
  install_exit_signals();
  const char* type = std::getenv("TERM");
  if (!can_place_cursor()) {
    reset_exit_signals();
    std::fprintf(stderr, "lumconvert: the terminal type \"%s\" cannot place the cursor\n", type ? type : "");
    return nullptr;
  }
  ::screen* curses_screen = newterm(nullptr, stdout, stdin);
  if (curses_screen == nullptr) {
    reset_exit_signals();
    std::fprintf(stderr, "lumconvert: cannot use the terminal type \"%s\"\n", type ? type : "");
    return nullptr;
  }
  return std::unique_ptr<Terminal>(new Terminal(screen, curses_screen));
}

Terminal::Terminal(const Screen& screen, ::screen* curses_screen)
    : ScreenTerminal(screen), curses_screen_(curses_screen) {
  set_term(curses_screen_);
  cbreak();  // not raw: Ctrl-C stays an interrupt
  noecho();
  nonl();  // Enter reads 13
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  set_escdelay(kEscDelayMs);
  for (std::size_t i = 0; i < kExtraKeys.size(); ++i) {
    const ExtraKey& k = kExtraKeys[i];
    if (key_defined(k.sequence) != 0) continue;
    define_key(k.sequence, k.curses_code != 0 ? k.curses_code : kOwnCodeBase + static_cast<int>(i));
  }
  set_up_colours();
  std::string shape = capability("Ss");
  if (!shape.empty()) {
    // NULL when the capability's parameters do not fit.
    if (const char* underline = tiparm(shape.c_str(), 4)) underline_cursor_ = underline;
  }
  default_cursor_ = capability("Se");
  prepare_restore_bytes(default_cursor_);
  show_cursor(ShownCursor::kHidden);
}

Terminal::~Terminal() {
  if (!default_cursor_.empty()) emit(default_cursor_);
  curs_set(1);
  endwin();
  delscreen(curses_screen_);
  reset_exit_signals();
}

void Terminal::set_up_colours() {
  if (!has_colors()) return;
  start_color();
  bright_colours_ = COLORS >= 16;
  for (int pc = 0; pc < 16; ++pc) {
    short fg = curses_base_colour(pc);
    if (pc >= 8 && bright_colours_) fg = static_cast<short>(fg + 8);
    init_pair(pair_of(static_cast<std::uint8_t>(pc)), fg, COLOR_BLACK);
  }
  bkgdset(COLOR_PAIR(pair_of(7)));
}

bool Terminal::fits_model() { return LINES >= Screen::kRows && COLS >= Screen::kColumns; }

void Terminal::write_size_notice(std::string_view notice) {
  erase();
  attrset(A_NORMAL);
  mvaddnstr(0, 0, notice.data(), std::min(static_cast<int>(notice.size()), COLS));
  refresh();
}

void Terminal::write_model(bool all, int row, int column) {
  if (all) {
    erase();
    clearok(curscr, TRUE);
  }
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kColumns; ++c) {
      const Screen::Cell& cell = screen().cell(r, c);
      wchar_t glyph[2] = {static_cast<wchar_t>(cp437_to_unicode(cell.ch)), 0};
      attr_t attributes = cell.colour >= 8 && !bright_colours_ ? A_BOLD : A_NORMAL;
      cchar_t cc;
      setcchar(&cc, glyph, attributes, has_colors() ? pair_of(cell.colour) : 0, nullptr);
      // The bottom-right cell draws but reports that it cannot move on.
      mvadd_wch(r - 1, c - 1, &cc);
    }
  }
  move(row - 1, column - 1);
  refresh();
}

void Terminal::set_cursor(bool underline) {
  if (!underline) {
    curs_set(0);
  } else {
    curs_set(1);
    if (!underline_cursor_.empty()) emit(underline_cursor_);
  }
}

void Terminal::ring(std::size_t bells) { emit(std::string(bells, '\a')); }

void Terminal::read_burst(bool wait, std::vector<TerminalKey>& burst) {
  nodelay(stdscr, wait ? FALSE : TRUE);
  for (;;) {
    wint_t wc = 0;
    errno = 0;
    int result = get_wch(&wc);
    if (result == ERR) {
      if (!wait || !burst.empty()) break;
      if (errno == EINTR) continue;  // a signal broke the wait
      // The terminal is gone (end of input): leave as on a hang-up.
      restore_and_exit(SIGHUP);
    }
    if (result == KEY_CODE_YES) {
      int code = static_cast<int>(wc);
      if (code == KEY_RESIZE) {
        note_resize();
        if (wait && burst.empty()) present();
        continue;
      }
      int own_index = code - kOwnCodeBase;
      if (own_index >= 0 && own_index < static_cast<int>(kExtraKeys.size())) {
        burst.push_back(TerminalKey::named(kExtraKeys[static_cast<std::size_t>(own_index)].name));
      } else if (const char* name = keyname(code)) {
        burst.push_back(TerminalKey::named(name));
      }
    } else {
      burst.push_back(TerminalKey::character(static_cast<char32_t>(wc)));
    }
    // Whatever came with this key is waiting now: take it without waiting.
    if (wait) {
      nodelay(stdscr, TRUE);
      wait = false;
    }
  }
}

bool Terminal::await_keys(std::chrono::milliseconds timeout) {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  const int ready = ::poll(&input, 1, static_cast<int>(timeout.count()));
  if (ready <= 0) return false;
  read_keys(false);
  if (!has_queued_keys() && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    note_interrupt(SIGHUP);
    return false;
  }
  return true;
}

}  // namespace lum
