#include "support/tmux_session.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace lum::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr auto kPollInterval = std::chrono::milliseconds(10);
constexpr const char* kSession = "lum";

// The status is 0-255 after a normal exit and -1 when a signal ended the program.
struct Result {
  int status = -1;
  std::string out;
};

// Runs a program with the given arguments, without a shell; gives its
// standard output. $TMUX is dropped, so that a test run inside tmux cannot
// reach the user's own server.
Result run(const std::vector<std::string>& arguments) {
  // These strings own the text that envp points into, so the list must be complete before any
  // pointer is taken: growing it could move the strings.
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "TMUX=", 5) != 0) env_strings.emplace_back(*e);
  }
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);

  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(pipe_ends[1], STDOUT_FILENO);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    execvpe(argv[0], argv.data(), envp.data());
    // Reached only when the exec failed. _exit skips the exit handlers and stdio buffers copied
    // from the parent, and the nonzero 127 is what makes available() false when tmux is not
    // installed.
    _exit(127);
  }
  // While the parent holds its own write end, read() would never report end of file and the loop
  // below would hang.
  close(pipe_ends[1]);
  Result result;
  char buffer[4096];
  // Drains the pipe before waiting for the child; the other way round, a child that filled the
  // pipe would block and never end.
  for (;;) {
    ssize_t n = read(pipe_ends[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.out.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipe_ends[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Polls until the condition holds or the time is up.
bool poll_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  // The condition is tested before the clock, so even a zero timeout gets one check, and a slow
  // condition can overrun the deadline.
  Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

constexpr const char* kFolderPrefix = "lumtmux-";
constexpr const char* kOwnerFile = "owner";  // the test process's id

// Running, not ended: a zombie that no one has reaped yet (an init that
// does not reap, in a container) has ended too.
bool process_alive(pid_t pid) {
  if (pid <= 0 || (::kill(pid, 0) != 0 && errno != EPERM)) return false;
  std::ifstream stat_in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat_in, line)) return true;  // no /proc: kill(2) is all there is
  const std::size_t after_name = line.rfind(')');
  return after_name == std::string::npos || after_name + 2 >= line.size() || line[after_name + 2] != 'Z';
}

// The session folders that this user's test processes left when they ended
// without their sessions' clean-up (killed, aborted by a sanitizer): their
// tmux servers are ended and the folders removed. Folders of live processes
// stay, and so does every folder without an owner yet.
void remove_abandoned_sessions() {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::temp_directory_path(), error)) {
    if (entry.path().filename().string().rfind(kFolderPrefix, 0) != 0) continue;
    struct stat info {};
    if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) continue;
    std::ifstream owner_in(entry.path() / kOwnerFile);
    pid_t owner = 0;
    if (!(owner_in >> owner) || process_alive(owner)) continue;
    run({"tmux", "-S", (entry.path() / "socket").string(), "kill-server"});
    std::error_code ignored;
    fs::remove_all(entry.path(), ignored);
  }
}

std::string make_temporary_folder() {
  remove_abandoned_sessions();
  std::string pattern = (fs::temp_directory_path() / (std::string(kFolderPrefix) + "XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  std::ofstream(fs::path(pattern) / kOwnerFile) << ::getpid() << "\n";
  return pattern;
}

// A file that cannot be opened gives an empty string. exit_status() and program_pid() rely on this
// for a status not yet written and for a process that has just gone.
std::string read_whole_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Length of the UTF-8 sequence that starts with this byte (1 when malformed).
std::size_t utf8_length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

struct Pen {
  int foreground = -1;
  bool bold = false;
};

// Applies the parameters of one SGR sequence ("ESC [ ... m").
void apply_sgr(std::string_view parameters, Pen& pen) {
  // An empty parameter counts as 0, so "ESC[m" yields {0} and resets the pen, and "1;31" yields
  // {1, 31}: bold, colour 1.
  std::vector<int> values;
  std::string current;
  for (char c : parameters) {
    if (c == ';' || c == ':') {
      values.push_back(current.empty() ? 0 : std::atoi(current.c_str()));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  values.push_back(current.empty() ? 0 : std::atoi(current.c_str()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    int v = values[i];
    if (v == 0) {
      pen = Pen{};
    } else if (v == 1) {
      pen.bold = true;
    } else if (v == 22) {
      pen.bold = false;
    } else if (v >= 30 && v <= 37) {
      pen.foreground = v - 30;
    } else if (v == 39) {
      pen.foreground = -1;
    } else if (v >= 90 && v <= 97) {
      // Bright colours follow the plain eight: 91 becomes 9.
      pen.foreground = v - 90 + 8;
    } else if (v == 38 || v == 48) {
      // Extended colour: 5;n or 2;r;g;b. Only a foreground of 5;n is kept.
      if (i + 1 < values.size() && values[i + 1] == 5 && i + 2 < values.size()) {
        if (v == 38) pen.foreground = values[i + 2];
        // Steps over the colour's own arguments. Without this, the 1 in "38;5;1" would be taken as
        // bold.
        i += 2;
      } else if (i + 1 < values.size() && values[i + 1] == 2) {
        if (v == 38) pen.foreground = -1;
        i += 4;
      }
    }
  }
}

}  // namespace

// --- PaneScreen -----------------------------------------------------------------

PaneScreen::PaneScreen(std::string_view capture, int rows, int columns)
    : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)) {
  // Cells the capture never reaches keep their default blank, and glyphs beyond the right edge or
  // the last row are dropped.
  Pen pen;  // carries over from row to row, as tmux writes it
  int row = 1;
  int column = 1;
  std::size_t i = 0;
  while (i < capture.size() && row <= rows_) {
    unsigned char c = static_cast<unsigned char>(capture[i]);
    if (c == '\n') {
      ++row;
      column = 1;
      ++i;
    } else if (c == 0x1B && i + 1 < capture.size() && capture[i + 1] == '[') {
      // A control sequence runs up to its first byte in 0x40-0x7E. Only those ending in 'm' change
      // the pen; the others are skipped. An unfinished one puts i past the end, which stops the
      // loop.
      std::size_t end = i + 2;
      while (end < capture.size() && (capture[end] < 0x40 || capture[end] > 0x7E)) ++end;
      if (end < capture.size() && capture[end] == 'm') apply_sgr(capture.substr(i + 2, end - i - 2), pen);
      i = end + 1;
    } else {
      // Clamped so that a character cut off at the end of the capture does not read beyond it.
      std::size_t length = std::min(utf8_length(c), capture.size() - i);
      if (column <= columns_) {
        PaneCell& cell = cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
        cell.glyph = std::string(capture.substr(i, length));
        cell.foreground = pen.foreground;
        cell.bold = pen.bold;
      }
      ++column;
      i += length;
    }
  }
}

const PaneCell& PaneScreen::cell(int row, int column) const {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) throw std::out_of_range("no such cell");
  // Rows lie one after another: with 80 columns, row 2, column 3 is index 1 * 80 + 2 = 82.
  return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
}

// The length counts cells, not bytes. It is cut at the right edge, but a row out of range or a
// column below 1 throws through cell().
std::string PaneScreen::text(int row, int column, int length) const {
  std::string out;
  for (int c = column; c < column + length && c <= columns_; ++c) out += cell(row, c).glyph;
  return out;
}

std::string PaneScreen::row_text(int row) const {
  std::string out = text(row, 1, columns_);
  // On a blank row nothing is found, and npos + 1 wraps to 0, so the whole string is erased.
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

// Each row is searched by itself, so text that wraps onto the next row is not found.
bool PaneScreen::contains(std::string_view wanted) const {
  for (int r = 1; r <= rows_; ++r) {
    if (text(r, 1, columns_).find(wanted) != std::string::npos) return true;
  }
  return false;
}

// --- TmuxSession ----------------------------------------------------------------

bool TmuxSession::available() { return run({"tmux", "-V"}).status == 0; }

TmuxSession::TmuxSession(const std::string& binary, const fs::path& working_folder)
    : folder_(make_temporary_folder()),
      socket_(folder_ / "socket"),
      config_(folder_ / "tmux.conf"),
      log_(folder_ / "output.log"),
      status_file_(folder_ / "status") {
  std::ofstream(config_) << "set -s escape-time 0\n"
                            "set -g status off\n"
                            "set -g remain-on-exit on\n";
  std::ofstream(log_).flush();
  // tmux ignores -e TERM, so the pane's command sets it. Leak checking is
  // off: curses keeps its allocations to the end, which would change the
  // exit status of a sanitizer build. tmux 3.3 loses a pane's exit status
  // now and then (when the terminal's end is seen before the process's), so
  // a shell writes it down; its traps end with it, so the program gets every
  // signal as usual.
  const std::string pane_script =
      "trap : INT TERM HUP; env TERM=xterm-256color ASAN_OPTIONS=detect_leaks=0 \"$1\"; "
      "echo $? > \"$2.new\" && mv \"$2.new\" \"$2\"";
  try {
    tmux({"new-session", "-d", "-s", kSession, "-x", std::to_string(columns_), "-y", std::to_string(rows_), "-c",
          working_folder.string(), "--", "sh", "-c", pane_script, "lum-pane", binary, status_file_.string()});
    std::istringstream pids(display("#{pid} #{pane_pid}"));
    pids >> server_pid_ >> pane_pid_;
    tmux({"pipe-pane", "-t", kSession, "cat >> '" + log_.string() + "'"});
  } catch (...) {
    shut_down();
    throw;
  }
}

TmuxSession::~TmuxSession() {
  try {
    shut_down();
  } catch (...) {
  }
}

// kill-server returns before the server and the pane's shell have ended,
// and the shell still writes the program's status into the folder: the
// folder is removed once both are gone, or else the removal would race
// with their last writes and leave it behind.
void TmuxSession::shut_down() {
  tmux({"kill-server"});
  const auto gone = [&] { return !process_alive(server_pid_) && !process_alive(pane_pid_); };
  if (!poll_until(gone, std::chrono::seconds(5))) {
    if (process_alive(pane_pid_)) ::kill(pane_pid_, SIGKILL);
    if (process_alive(server_pid_)) ::kill(server_pid_, SIGKILL);
    poll_until(gone, std::chrono::seconds(2));
  }
  poll_until(
      [&] {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
        return !fs::exists(folder_, ignored);
      },
      std::chrono::seconds(2));
}

std::string TmuxSession::tmux(std::vector<std::string> arguments) const {
  arguments.insert(arguments.begin(), {"tmux", "-S", socket_.string(), "-f", config_.string()});
  return run(arguments).out;
}

std::string TmuxSession::display(const std::string& format) const {
  std::string out = tmux({"display-message", "-p", "-t", kSession, format});
  // Drops the line end tmux prints, so that answers compare equal to plain values such as "1" or a
  // process number.
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

void TmuxSession::send_text(std::string_view text) { tmux({"send-keys", "-t", kSession, "-l", std::string(text)}); }

void TmuxSession::send_key(const std::string& name) { tmux({"send-keys", "-t", kSession, name}); }

void TmuxSession::resize(int columns, int rows) {
  tmux({"resize-window", "-t", kSession, "-x", std::to_string(columns), "-y", std::to_string(rows)});
  // screen() parses captures to this size, so it has to follow the pane.
  columns_ = columns;
  rows_ = rows;
}

// Finds the process whose parent is the pane's shell by reading Linux's /proc. env replaces itself
// with the program, so the child's number is the program's. Empty when no such child exists, as
// after the program ended.
std::optional<int> TmuxSession::program_pid() const {
  std::string shell = display("#{pane_pid}");
  if (shell.empty()) return std::nullopt;
  // The program is the pane shell's only child.
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
    std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string stat = read_whole_file(entry.path() / "stat");
    // The name in parentheses may itself hold blanks or parentheses, so fields are read after the
    // last ')'. From "412 (a) b) S 400" come state S and parent 400.
    std::size_t after_name = stat.rfind(')');
    if (after_name == std::string::npos) continue;
    std::istringstream fields(stat.substr(after_name + 1));
    std::string state;
    long parent = 0;
    if (fields >> state >> parent && std::to_string(parent) == shell) return std::stoi(name);
  }
  return std::nullopt;
}

bool TmuxSession::signal_program(int signal_number) {
  std::optional<int> pid = program_pid();
  return pid && kill(static_cast<pid_t>(*pid), signal_number) == 0;
}

PaneScreen TmuxSession::screen() const {
  return PaneScreen(tmux({"capture-pane", "-p", "-e", "-t", kSession}), rows_, columns_);
}

PaneCursor TmuxSession::cursor() const {
  std::istringstream in(display("#{cursor_x} #{cursor_y} #{cursor_flag}"));
  PaneCursor cursor;
  int visible = 0;
  in >> cursor.column >> cursor.row >> visible;
  // tmux counts from 0: the answer "4 2 1" becomes column 5, row 3, visible.
  ++cursor.column;
  ++cursor.row;
  cursor.visible = visible != 0;
  return cursor;
}

bool TmuxSession::wait_for(const std::function<bool(const PaneScreen&)>& condition, Duration timeout) const {
  return poll_until([&] { return condition(screen()); }, timeout);
}

bool TmuxSession::wait_for_text(std::string_view text, Duration timeout) const {
  return wait_for([&](const PaneScreen& s) { return s.contains(text); }, timeout);
}

// The prompt and name must show side by side on one row. Each of the two waits has the full
// default timeout.
bool TmuxSession::enter_name(std::string_view prompt, std::string_view name) {
  if (!wait_for_text(prompt)) return false;
  send_text(name);
  if (!wait_for_text(std::string(prompt) + std::string(name))) return false;
  send_key("Enter");
  return true;
}

bool TmuxSession::wait_for_text_at(int row, int column, std::string_view text, Duration timeout) const {
  return wait_for(
      [&](const PaneScreen& s) {
        // The row check comes first because cell() throws for a row the pane does not have.
        return row <= s.rows() && s.text(row, column, static_cast<int>(text.size())) == text;
      },
      timeout);
}

bool TmuxSession::wait_for_cursor(const PaneCursor& wanted, Duration timeout) const {
  return poll_until([&] { return cursor() == wanted; }, timeout);
}

std::string TmuxSession::output() const { return read_whole_file(log_); }

bool TmuxSession::wait_for_output(const std::function<bool(const std::string&)>& condition, Duration timeout) const {
  return poll_until([&] { return condition(output()); }, timeout);
}

// Counts from the start of the log, so wait_for_bells() takes a running total, not the number of
// new bells.
long long TmuxSession::bells() const {
  std::string out = output();
  return std::count(out.begin(), out.end(), '\a');
}

bool TmuxSession::wait_for_bells(long long count, Duration timeout) const {
  return poll_until([&] { return bells() >= count; }, timeout);
}

// A missing or empty file fails to parse and means the program has not ended. Death by a signal
// shows as the shell reports it, usually 128 plus the signal: 143 for signal 15.
std::optional<int> TmuxSession::exit_status() const {
  std::istringstream in(read_whole_file(status_file_));
  int status = 0;
  if (!(in >> status)) return std::nullopt;
  return status;
}

std::optional<int> TmuxSession::wait_for_exit(Duration timeout) const {
  std::optional<int> status;
  // The condition stores each reading in status, so the value that ended the wait is returned
  // without reading the file again; after a timeout it is empty.
  poll_until([&] { return (status = exit_status()).has_value(); }, timeout);
  return status;
}

bool TmuxSession::alternate_screen() const { return display("#{alternate_on}") == "1"; }

bool TmuxSession::wait_for_alternate_screen(bool on, Duration timeout) const {
  return poll_until([&] { return alternate_screen() == on; }, timeout);
}

}  // namespace lum::testing
