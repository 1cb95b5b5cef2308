#include "platform/key_translation.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace lum {
namespace {

constexpr char32_t kEscChar = 27;
constexpr char32_t kDelChar = 127;

// Scan codes of the letter keys, row by row as on the PC keyboard.
constexpr std::string_view kTopRow = "qwertyuiop";    // 16..25
constexpr std::string_view kMiddleRow = "asdfghjkl";  // 30..38
constexpr std::string_view kBottomRow = "zxcvbnm";    // 44..50

struct Named {
  std::string_view name;
  std::uint8_t scan;
};

// Keys that give 0 and a scan code. The keypad's own names read as the PC
// keypad with Num Lock off.
constexpr std::array<Named, 35> kNamedKeys = {{
    {"KEY_UP", key::scan::kUp},
    {"KEY_DOWN", key::scan::kDown},
    {"KEY_LEFT", key::scan::kLeft},
    {"KEY_RIGHT", key::scan::kRight},
    {"KEY_HOME", key::scan::kHome},
    {"KEY_END", key::scan::kEnd},
    {"KEY_PPAGE", key::scan::kPgUp},
    {"KEY_NPAGE", key::scan::kPgDn},
    {"KEY_IC", key::scan::kIns},
    {"KEY_DC", key::scan::kDel},
    {"KEY_BTAB", 15},
    {"KEY_F(11)", key::scan::kF11},
    {"KEY_F(12)", key::scan::kF12},
    {"KEY_F(23)", 135},  // Shift+F11
    {"KEY_F(24)", 136},  // Shift+F12
    {"KEY_A1", key::scan::kHome},
    {"ka2", key::scan::kUp},
    {"KEY_A3", key::scan::kPgUp},
    {"kb1", key::scan::kLeft},
    {"KEY_B2", 76},
    {"kb3", key::scan::kRight},
    {"KEY_C1", key::scan::kEnd},
    {"kc2", key::scan::kDown},
    {"KEY_C3", key::scan::kPgDn},
    {"kpZRO", key::scan::kIns},
    {"kpDOT", key::scan::kDel},
    {"kp5", 76},
    {"KEY_BEG", 76},
    {"KEY_FIND", key::scan::kHome},
    {"KEY_SELECT", key::scan::kEnd},
    {"KEY_SHOME", key::scan::kHome},
    {"KEY_SEND", key::scan::kEnd},
    {"KEY_SLEFT", key::scan::kLeft},
    {"KEY_SRIGHT", key::scan::kRight},
    {"KEY_SDC", key::scan::kDel},
}};

// Keys of the keypad that give a character.
constexpr std::array<std::pair<std::string_view, char32_t>, 7> kCharacterKeys = {{
    {"KEY_ENTER", 13},
    {"KEY_BACKSPACE", 8},
    {"kpADD", '+'},
    {"kpSUB", '-'},
    {"kpMUL", '*'},
    {"kpDIV", '/'},
    {"kpCMA", ','},
}};

// Cursor keys with a modifier, as terminfo's extended names spell them
// ("kUP5" is Ctrl+Up): the plain key's scan code, and the PC's own code
// for the Ctrl combination.
struct Modified {
  std::string_view base;
  std::uint8_t plain;
  std::uint8_t with_ctrl;
};
constexpr std::array<Modified, 10> kModifiedKeys = {{
    {"kUP", key::scan::kUp, 141},
    {"kDN", key::scan::kDown, 145},
    {"kLFT", key::scan::kLeft, 115},
    {"kRIT", key::scan::kRight, 116},
    {"kHOM", key::scan::kHome, 119},
    {"kEND", key::scan::kEnd, 117},
    {"kPRV", key::scan::kPgUp, 132},
    {"kNXT", key::scan::kPgDn, 118},
    {"kIC", key::scan::kIns, 146},
    {"kDC", key::scan::kDel, 147},
}};

// "KEY_F(n)": F1..F10 and Shift+F1..F10 (F13..F22 in curses).
std::optional<std::uint8_t> function_key_scan(std::string_view name) {
  constexpr std::string_view kPrefix = "KEY_F(";
  if (!name.starts_with(kPrefix) || !name.ends_with(")")) return std::nullopt;
  // The prefix does not end in ")", so a name that passed both tests has at least 7 characters and
  // the length cannot wrap: "KEY_F(5)" gives 8 - 6 - 1 = 1 digit.
  std::string_view digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - 1);
  // Two digits at most keep n below 100, so the sum cannot overflow.
  if (digits.empty() || digits.size() > 2) return std::nullopt;
  int n = 0;
  for (char d : digits) {
    if (d < '0' || d > '9') return std::nullopt;
    n = n * 10 + (d - '0');
  }
  if (n >= 1 && n <= 10) return static_cast<std::uint8_t>(key::scan::kF1 + n - 1);
  // Shifted keys have their own run of scan codes: F13 gives 84 and F22 gives 93. F11, F12, F23
  // and F24 lie outside both runs and come from kNamedKeys.
  if (n >= 13 && n <= 22) return static_cast<std::uint8_t>(84 + n - 13);
  return std::nullopt;
}

std::optional<std::uint8_t> modified_key_scan(std::string_view name) {
  for (const Modified& m : kModifiedKeys) {
    if (!name.starts_with(m.base)) continue;
    std::string_view modifier = name.substr(m.base.size());
    if (modifier.empty()) return m.plain;  // Shift
    if (modifier.size() != 1 || modifier[0] < '2' || modifier[0] > '8') return std::nullopt;
    // The digit is 1 plus a sum of Shift 1, Alt 2 and Ctrl 4, so 5 to 8 are those with Ctrl:
    // "kUP5" gives 141, while "kUP3" gives the plain 72.
    bool ctrl = modifier[0] >= '5';
    return ctrl ? m.with_ctrl : m.plain;
  }
  return std::nullopt;
}

void append_named(std::string_view name, std::vector<std::uint8_t>& out) {
  for (const auto& [n, ch] : kCharacterKeys) {
    if (n == name) {
      out.push_back(static_cast<std::uint8_t>(ch));
      return;
    }
  }
  std::optional<std::uint8_t> scan;
  for (const Named& k : kNamedKeys) {
    if (k.name == name) scan = k.scan;
  }
  if (!scan) scan = function_key_scan(name);
  if (!scan) scan = modified_key_scan(name);
  if (!scan) return;  // a key the PC does not have
  // The zero must come first: it tells the reader that the next byte is a scan code and not a
  // character.
  out.push_back(key::kExtended);
  out.push_back(*scan);
}

// Tests run from the special cases to the general: 0 and 127 would otherwise pass as plain ASCII.
// A character that code page 437 lacks adds nothing.
void append_character(char32_t ch, std::vector<std::uint8_t>& out) {
  if (ch == 0) {  // Ctrl+Space: the PC's Ctrl+2
    out.push_back(key::kExtended);
    out.push_back(3);
  } else if (ch == kDelChar) {
    out.push_back(key::kBackspace);
  } else if (ch < 0x80) {
    out.push_back(static_cast<std::uint8_t>(ch));
  } else if (std::optional<std::uint8_t> pc = unicode_to_cp437(ch)) {
    out.push_back(*pc);
  }
}

// The length of the unknown escape sequence that starts at burst[i] (an
// Esc), or 0 when it is none: "ESC [ params final" or "ESC O final".
std::size_t unknown_sequence_length(std::span<const TerminalKey> burst, std::size_t i) {
  auto plain = [&](std::size_t k) { return k < burst.size() && burst[k].name.empty(); };
  if (!plain(i + 1) || !plain(i + 2)) return 0;
  char32_t introducer = burst[i + 1].ch;
  if (introducer == 'O') return burst[i + 2].ch >= 0x40 && burst[i + 2].ch <= 0x7E ? 3 : 0;
  if (introducer != '[') return 0;
  for (std::size_t k = i + 2; plain(k); ++k) {
    char32_t c = burst[k].ch;
    if (c >= 0x40 && c <= 0x7E) return k - i + 1;  // the final byte
    if (c < 0x20 || c > 0x3F) return 0;            // not a parameter or intermediate
  }
  return 0;
}

}  // namespace

std::uint8_t alt_scan_code(char32_t ch) {
  if (ch >= 'A' && ch <= 'Z') ch = ch - 'A' + 'a';
  if (ch >= 'a' && ch <= 'z') {
    char c = static_cast<char>(ch);
    // The position in the row is the offset from its first scan code: "e" is at 2, so Alt+E is 18.
    if (std::size_t p = kTopRow.find(c); p != std::string_view::npos) return static_cast<std::uint8_t>(16 + p);
    if (std::size_t p = kMiddleRow.find(c); p != std::string_view::npos) return static_cast<std::uint8_t>(30 + p);
    if (std::size_t p = kBottomRow.find(c); p != std::string_view::npos) return static_cast<std::uint8_t>(44 + p);
  }
  // The digit row runs on from 120 for "1" to 128 for "9"; "0" stands after "9" on the keyboard
  // and so follows with 129.
  if (ch >= '1' && ch <= '9') return static_cast<std::uint8_t>(120 + (ch - '1'));
  switch (ch) {
    case '0': return 129;
    case '-': return 130;
    case '=': return 131;
    case '[': return 26;
    case ']': return 27;
    case ';': return 39;
    case '\'': return 40;
    case '`': return 41;
    case '\\': return 43;
    case ',': return 51;
    case '.': return 52;
    case '/': return 53;
    default: return 0;
  }
}

std::vector<std::uint8_t> translate_keys(std::span<const TerminalKey> burst) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < burst.size(); ++i) {
    const TerminalKey& k = burst[i];
    if (!k.name.empty()) {
      append_named(k.name, out);
      continue;
    }
    if (k.ch == kEscChar) {
      // Asked before the Alt test, because "[" and "O" have Alt codes too and the rest of the
      // sequence would come out as typed text.
      if (std::size_t n = unknown_sequence_length(burst, i)) {
        // One less than the length, as the loop's own step adds the last one.
        i += n - 1;
        continue;
      }
      // When this fails, or the next character has no Alt code, the Esc is given as plain 27 and
      // the next key is handled by itself. Two Escs in a row thus give 27 twice.
      if (i + 1 < burst.size() && burst[i + 1].name.empty()) {
        if (std::uint8_t scan = alt_scan_code(burst[i + 1].ch)) {
          out.push_back(key::kExtended);
          out.push_back(scan);
          ++i;
          continue;
        }
      }
    }
    append_character(k.ch, out);
  }
  return out;
}

}  // namespace lum
