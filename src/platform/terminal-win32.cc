#include "platform/terminal.h"
namespace lum {
std::unique_ptr<Terminal> Terminal::open(const Screen&) { return nullptr; }
Terminal::~Terminal() = default;
std::uint8_t Terminal::wait_key() { return 27; }
std::optional<std::uint8_t> Terminal::poll_key() { return std::nullopt; }
void Terminal::present() {}
}
