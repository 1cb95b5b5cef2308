#include "datafile/date_phrase.h"

namespace lum {

std::string_view make_date_phrase(std::string_view text, std::string& room) {
  // Byte by byte rather than assign("(").append(...): GCC 12 at -O3 warns
  // falsely of overlapping copies in that chain (-Wrestrict).
  room.clear();
  room.reserve(text.size() + 2);
  room.push_back('(');
  room.append(text);
  room.push_back(')');
  return room;
}

}  // namespace lum
