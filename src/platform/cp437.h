#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The PC character set (code page 437): every byte has a glyph, the control
// codes included, so that any byte can be shown and any name can be stored.

namespace lum {

char32_t cp437_to_unicode(std::uint8_t byte);
std::optional<std::uint8_t> unicode_to_cp437(char32_t code_point);

std::string cp437_to_utf8(std::string_view bytes);
// Code points without a PC character become '?'; malformed UTF-8 bytes are
// taken one by one as PC characters.
std::string utf8_to_cp437(std::string_view utf8);

}  // namespace lum
