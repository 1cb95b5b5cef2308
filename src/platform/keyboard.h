#pragma once

#include <cstdint>
#include <optional>

namespace lum {

// PC key codes: the character code of the key, or 0 followed by the scan code
// on the next read for keys that have no character.
namespace key {
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kEsc = 27;
inline constexpr std::uint8_t kExtended = 0;
namespace scan {
inline constexpr std::uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
                              kPgDn = 81, kIns = 82, kDel = 83;
inline constexpr std::uint8_t kF1 = 59, kF10 = 68, kF11 = 133, kF12 = 134;
}  // namespace scan
}  // namespace key

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Waits until a key code comes. Nothing is echoed.
  virtual std::uint8_t wait_key() = 0;
  // Gives a waiting key code, or nothing at once when none is there.
  virtual std::optional<std::uint8_t> poll_key() = 0;
};

}  // namespace lum
