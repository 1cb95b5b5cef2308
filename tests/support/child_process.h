#pragma once

#include <functional>
#include <string>
#include <vector>

// The real binary as a script runs it: in a folder, standard input from
// /dev/null, no terminal anywhere, its two outputs read back.

namespace lum::testing {

struct ChildResult {
  int status = -1;           // the exit status, or -1 when it did not exit
  std::string out;           // standard output
  std::string err;           // standard error
  long peak_memory_kib = 0;  // its largest resident set, as wait4 tells it
};

// Runs `program` with `arguments` in `folder`. `while_running`, when given,
// is called with the child's process id once it runs, and its return is not
// awaited before the wait for the child.
ChildResult run_child(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
                      const std::function<void(int pid)>& while_running = {});

}  // namespace lum::testing
