#include "platform/clock.h"
#include "platform/posix_file_system.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "app/program.h"
#include "shell/session.h"

int main() {
  lum::Screen screen;
  std::unique_ptr<lum::Terminal> terminal = lum::Terminal::open(screen);
  if (!terminal) return 1;
  lum::PosixFileSystem files;
  lum::SystemClock clock;
  lum::Session session(screen, *terminal, files, clock);
  int status = lum::run_program(session);
  terminal->present();
  return status;
}
