#include "support/child_process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "support/command_output.h"
#include "support/temporary_folder.h"

namespace lum::testing {

ChildResult run_child(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
                      const std::function<void(int pid)>& while_running) {
  TemporaryFolder outputs("lumconvert-child");
  const std::string out_path = (outputs.path() / "out").string();
  const std::string err_path = (outputs.path() / "err").string();
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("cannot fork");
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    setsid();  // no controlling terminal
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  if (while_running) while_running(static_cast<int>(pid));
  int raw = 0;
  ChildResult result;
  struct rusage usage {};
  if (wait4(pid, &raw, 0, &usage) == pid) {
    if (WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
    result.peak_memory_kib = usage.ru_maxrss;
  }
  result.out = read_text_file(out_path);
  result.err = read_text_file(err_path);
  return result;
}

}  // namespace lum::testing
