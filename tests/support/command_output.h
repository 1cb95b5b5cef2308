#pragma once

#include <string>

// Runs shell commands from tests and reads source files, for the tests that
// check the installed program, its manual page and its README.

namespace lum::testing {

struct CommandResult {
  int status = -1;     // the exit status, or -1 when the command did not exit
  std::string output;  // standard output (and standard error where the command redirects it)
};

CommandResult run_command(const std::string& command);
bool program_available(const std::string& name);
// What a test that skips for want of a program says: what it needs and the
// Debian package that brings it ("needs tmux: apt-get install tmux").
std::string missing_program_message(const std::string& program, const std::string& debian_package);
// Wraps a text in single quotes for the shell.
std::string shell_quoted(const std::string& text);
std::string read_text_file(const std::string& path);

}  // namespace lum::testing
