#include "support/command_in_memory.h"

#include <cstdio>

#include "app/command_line.h"
#include "platform/clock.h"

namespace lum::testing {
namespace {

std::string text_of(std::FILE* stream) {
  std::string text;
  std::rewind(stream);
  for (int c; (c = std::fgetc(stream)) != EOF;) text.push_back(static_cast<char>(c));
  std::fclose(stream);
  return text;
}

}  // namespace

Converted convert(MemoryFileSystem& files, const std::vector<std::string>& arguments) {
  FixedClock clock(Date{1992, 3, 5});
  std::FILE* err = std::tmpfile();
  std::FILE* out = std::tmpfile();
  const CommandLine command = parse_command_line(arguments);
  const CommandPlatform platform{files, clock, err, false, out, stdin};
  const int status =
      command.action == CommandLine::Action::kShow ? run_show(command, platform) : run_conversion(command, platform);
  std::string err_text = text_of(err);
  return {status, err_text, text_of(out)};
}

}  // namespace lum::testing
