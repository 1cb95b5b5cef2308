#include "support/command_output.h"

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace lum::testing {

CommandResult run_command(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run: " + command);
  std::array<char, 4096> buffer{};
  std::size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), got);
  int raw = pclose(pipe);
#if defined(_WIN32)
  result.status = raw;  // the command's own exit status
#else
  if (raw != -1 && WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
#endif
  return result;
}

bool program_available(const std::string& name) {
  return run_command("command -v " + shell_quoted(name) + " >/dev/null 2>&1").status == 0;
}

std::string missing_program_message(const std::string& program, const std::string& debian_package) {
  return "needs " + program + ", which is not installed: apt-get install " + debian_package;
}

std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

std::string read_text_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  // An empty file puts the stream into a failed state, but the text is still "", which is the
  // right result.
  return text.str();
}

}  // namespace lum::testing
