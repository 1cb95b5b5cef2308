#pragma once

#include <filesystem>
#include <string>

#include "support/command_output.h"

namespace lum::testing {

// The build tree that made the binary under test: the folder holding it.
inline std::string build_tree() { return std::filesystem::path(LUM_BINARY).parent_path().string(); }

// Installs that tree as `make install` does (stripped), under `prefix`, and
// under `destdir` where one is given. The tree is installed as it is, never
// rebuilt while the tests run from it.
inline CommandResult install_build_tree(const std::string& prefix, const std::string& destdir = "") {
  std::string command =
      "cmake --install " + shell_quoted(build_tree()) + " --prefix " + shell_quoted(prefix) + " --strip 2>&1";
  if (!destdir.empty()) command = "DESTDIR=" + shell_quoted(destdir) + " " + command;
  return run_command(command);
}

}  // namespace lum::testing
