#pragma once

#include <optional>
#include <string>
#include <string_view>

// The character sets that text arrives in, and their reading as UTF-8, the
// one form text takes inside the program. Nothing else translates text.

namespace lum {

enum class TextEncoding {
  // Each valid UTF-8 sequence is kept; every other byte is read as
  // Windows-1252, the usual origin of stray bytes in a file that means UTF-8.
  kUtf8,
  // ANSEL: a combining mark stands before its base; the text comes out in
  // Unicode normalisation form C.
  kAnsel,
  kCp1252,
  // Code page 437, the PC character set: the control bytes are control
  // characters here, not the screen's glyphs.
  kCp437,
};

// The encoding that a GEDCOM header's "1 CHAR" value names, in any case;
// any other value, an empty one included, gives kUtf8.
TextEncoding encoding_of_char_value(std::string_view value);

// The encoding an --encoding option names: "cp437", "cp1252", "ansel" or
// "utf-8" (any case); nothing for any other name.
std::optional<TextEncoding> encoding_of_option(std::string_view name);

// Appends `bytes`, read in `from`, to `out` as UTF-8. The bytes are a whole
// line or field: ANSEL marks left without a base at their end are dropped,
// and so are marks before a control character (0x00-0x1F, 0x7F).
void append_as_utf8(std::string_view bytes, TextEncoding from, std::string& out);
std::string as_utf8(std::string_view bytes, TextEncoding from);

}  // namespace lum
