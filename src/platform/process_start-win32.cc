// On Windows the arguments are read as UTF-16 (argv holds them in the
// ANSI code page, which loses what it cannot show), and the standard
// streams pass bytes as they are: binary, and UTF-8 on a console.
#include "platform/process_start.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

#include "platform/windows_text.h"

namespace lum {
namespace {

UINT g_console_output_page = 0;

void restore_console_output_page() {
  if (g_console_output_page != 0) ::SetConsoleOutputCP(g_console_output_page);
}

}  // namespace

std::vector<std::string> start_process(int argc, char** argv) {
  // "-" is a file of bytes: no CR LF made of LF, no end at a Ctrl-Z.
  for (std::FILE* stream : {stdin, stdout, stderr}) ::_setmode(::_fileno(stream), _O_BINARY);
  // A console shows the UTF-8 the program writes; its own page is given
  // back at the end.
  const UINT page = ::GetConsoleOutputCP();
  if (page != 0 && page != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
    g_console_output_page = page;
    std::atexit(restore_console_output_page);
  }
  // A console stream gets a buffer: unbuffered, the C library may hand a
  // console its bytes one by one, and a character of several bytes then
  // shows as several wrong ones (Wine's does so). The program flushes
  // after each of its messages.
  for (std::FILE* stream : {stdout, stderr}) {
    DWORD mode = 0;
    HANDLE h = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
    if (h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode)) std::setvbuf(stream, nullptr, _IOFBF, 1 << 14);
  }

  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  for (int i = 1; i < count; ++i) arguments.push_back(narrow(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

}  // namespace lum
