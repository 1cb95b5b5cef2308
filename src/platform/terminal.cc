#include "platform/terminal.h"

#include <cstdio>

namespace lum {

// Placeholder until the ncurses adapter lands.
std::unique_ptr<Terminal> Terminal::open(const Screen&) {
  std::fputs("lumconvert: the terminal layer is not built yet\n", stderr);
  return nullptr;
}

Terminal::Terminal(const Screen& screen) : screen_(screen) {}
Terminal::~Terminal() = default;
std::uint8_t Terminal::wait_key() { return 0; }
std::optional<std::uint8_t> Terminal::poll_key() { return std::nullopt; }
void Terminal::present() {}

}  // namespace lum
