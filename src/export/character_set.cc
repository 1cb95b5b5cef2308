#include "export/character_set.h"

#include "platform/utf8.h"

namespace lum {

std::string_view character_set_name(CharacterSet set) {
  switch (set) {
    case CharacterSet::kAscii:
      return "ASCII";
    case CharacterSet::kUtf8:
      return "UTF-8";
    case CharacterSet::kAnsel:
      break;
  }
  return "ANSEL";
}

void CharacterSetFinder::add(std::string_view line) {
  if (settled() || all_ascii(line)) return;
  set_ = valid_utf8(line) ? CharacterSet::kUtf8 : CharacterSet::kAnsel;
}

}  // namespace lum
