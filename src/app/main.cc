#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/program.h"
#include "platform/clock.h"
#include "platform/interruption.h"
#include "platform/posix_file_system.h"
#include "platform/process_start.h"
#include "platform/program_error.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "shell/session.h"

int main(int argc, char** argv) {
  lum::ignore_write_signals();
  lum::CommandLine command = lum::parse_command_line(lum::start_process(argc, argv));
  if (command.action != lum::CommandLine::Action::kMenu) return lum::run_command(command);

  lum::Screen screen;
  std::unique_ptr<lum::Terminal> terminal = lum::Terminal::open(screen);
  if (!terminal) return 1;
  lum::PosixFileSystem files;
  lum::SystemClock clock;
  lum::Session session(screen, *terminal, files, clock);
  // Whatever escapes the program ends it on a restored terminal, with one
  // line on standard error.
  try {
    int status = lum::run_program(session);
    terminal->present();
    return status;
  } catch (const lum::ProgramError& error) {
    terminal.reset();
    std::fprintf(stderr, "lumconvert: unrecoverable error # %d on line %d\n", error.code.value, error.location.value);
  } catch (const std::exception& error) {
    terminal.reset();
    std::fprintf(stderr, "lumconvert: %s\n", error.what());
  } catch (...) {
    terminal.reset();
    std::fputs("lumconvert: unexpected failure\n", stderr);
  }
  return 1;
}
