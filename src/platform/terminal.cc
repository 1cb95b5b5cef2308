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

using namespace std::chrono_literals;

// How often a non-waiting read looks at the terminal, and how often drawing
// happens while the program runs. A look costs a curses refresh, and the
// conversions read once per line.
constexpr auto kLookInterval = 5ms;
constexpr auto kPresentInterval = 30ms;
constexpr unsigned kPollsPerClockRead = 64;
constexpr int kEscDelayMs = 25;

constexpr std::string_view kSizeNotice = "Please make the window at least 80 x 25";

// Keys that some terminal descriptions lack, in the forms that common
// terminals and tmux send: without these they would arrive as loose bytes.
// Keys that curses has no code for get one of ours, above curses' codes.
struct ExtraKey {
  const char* sequence;
  int curses_code;   // or 0 for a code of our own
  const char* name;  // the key's name for key_translation
};
constexpr std::array<ExtraKey, 15> kExtraKeys = {{
    {"\033OM", KEY_ENTER, "KEY_ENTER"}, {"\033[1~", KEY_HOME, "KEY_HOME"}, {"\033[4~", KEY_END, "KEY_END"},
    {"\033[7~", KEY_HOME, "KEY_HOME"},  {"\033[8~", KEY_END, "KEY_END"},   {"\033[H", KEY_HOME, "KEY_HOME"},
    {"\033[F", KEY_END, "KEY_END"},     {"\033OH", KEY_HOME, "KEY_HOME"},  {"\033OF", KEY_END, "KEY_END"},
    {"\033Ok", 0, "kpADD"},             {"\033Om", 0, "kpSUB"},            {"\033Oj", 0, "kpMUL"},
    {"\033Oo", 0, "kpDIV"},             {"\033Ol", 0, "kpCMA"},            {"\033On", 0, "kpDOT"},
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
  std::string bytes = capability("sgr0") + default_cursor + capability("cnorm") +
                      capability("rmkx") + capability("rmcup");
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

bool fits_model() { return LINES >= Screen::kRows && COLS >= Screen::kColumns; }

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
    : screen_(screen), curses_screen_(curses_screen) {
  set_term(curses_screen_);
  cbreak();  // not raw: Ctrl-C stays an interrupt
  noecho();
  nonl();    // Enter reads 13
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
  bells_rung_ = screen_.bells();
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

void Terminal::present() {
  last_present_ = Clock::now();
  if (!fits_model()) {
    if (!notice_shown_) draw_size_notice();
    ring_new_bells();
    return;
  }
  if (!redraw_all_ && screen_.version() == drawn_version_) return;
  draw_model();
  ring_new_bells();
}

void Terminal::draw_size_notice() {
  erase();
  attrset(A_NORMAL);
  mvaddnstr(0, 0, kSizeNotice.data(), std::min(static_cast<int>(kSizeNotice.size()), COLS));
  show_cursor(ShownCursor::kHidden);
  refresh();
  notice_shown_ = true;
  redraw_all_ = true;
}

void Terminal::draw_model() {
  if (redraw_all_) {
    erase();
    clearok(curscr, TRUE);
  }
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const Screen::Cell& cell = screen_.cell(row, column);
      wchar_t glyph[2] = {static_cast<wchar_t>(cp437_to_unicode(cell.ch)), 0};
      attr_t attributes = cell.colour >= 8 && !bright_colours_ ? A_BOLD : A_NORMAL;
      cchar_t cc;
      setcchar(&cc, glyph, attributes, has_colors() ? pair_of(cell.colour) : 0, nullptr);
      // The bottom-right cell draws but reports that it cannot move on.
      mvadd_wch(row - 1, column - 1, &cc);
    }
  }
  const Screen::Cursor& cursor = screen_.cursor();
  bool waiting = cursor.start_line > cursor.stop_line;
  ShownCursor wanted = cursor.visible && !waiting ? ShownCursor::kUnderline : ShownCursor::kHidden;
  // Hidden before the new text shows, shown once it stands at its place.
  if (wanted == ShownCursor::kHidden) show_cursor(wanted);
  move(cursor.row - 1, std::min(cursor.column, Screen::kColumns) - 1);
  refresh();
  show_cursor(wanted);
  drawn_version_ = screen_.version();
  redraw_all_ = false;
  notice_shown_ = false;
}

void Terminal::show_cursor(ShownCursor wanted) {
  if (wanted == shown_cursor_) return;
  if (wanted == ShownCursor::kHidden) {
    curs_set(0);
  } else {
    curs_set(1);
    if (!underline_cursor_.empty()) emit(underline_cursor_);
  }
  shown_cursor_ = wanted;
}

void Terminal::ring_new_bells() {
  long long fresh = screen_.bells() - bells_rung_;
  if (fresh <= 0) return;
  emit(std::string(static_cast<std::size_t>(fresh), '\a'));
  bells_rung_ = screen_.bells();
}

void Terminal::note_resize() {
  redraw_all_ = true;
  notice_shown_ = false;
}

void Terminal::read_keys(bool wait) {
  std::vector<TerminalKey> burst;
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
  // Keys typed while the window is too small act on a screen the user
  // cannot see: they are dropped.
  if (!fits_model()) return;
  for (std::uint8_t code : translate_keys(burst)) queued_.push_back(code);
}

std::uint8_t Terminal::wait_key() {
  present();
  while (queued_.empty()) {
    if (!interrupts_deferred()) {
      read_keys(true);
      continue;
    }
    // A wait whose key cleans up (a message's): a signal ends it as the key
    // would, and so does a terminal that is gone (the window closed), as
    // its hang-up. The reads restart after a noted signal, so the wait
    // looks again ten times a second.
    if (pending_interrupt() != 0) return key::kEsc;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&input, 1, 100);
    if (ready <= 0) continue;
    read_keys(false);
    if (queued_.empty() && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      note_interrupt(SIGHUP);
      return key::kEsc;
    }
    present();
  }
  std::uint8_t code = queued_.front();
  queued_.pop_front();
  return code;
}

std::optional<std::uint8_t> Terminal::poll_key() {
  if (queued_.empty()) {
    // A conversion asks before every line: the clock is read only every
    // few asks, far more often than the look interval still.
    if (polls_since_look_++ % kPollsPerClockRead != 0) return std::nullopt;
    Clock::time_point now = Clock::now();
    if (now - last_look_ < kLookInterval) return std::nullopt;
    last_look_ = now;
    if (now - last_present_ >= kPresentInterval) present();
    read_keys(false);
    if (queued_.empty()) return std::nullopt;
  }
  std::uint8_t code = queued_.front();
  queued_.pop_front();
  return code;
}

}  // namespace lum
