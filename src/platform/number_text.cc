/*
 * Writes the leading blank itself, since to_chars gives a minus but no plus or blank.
 */
#include "platform/number_text.h"

#include <charconv>

namespace lum {

std::string number_text(long long value) {
  char text[24];
  char* first = text;
  if (value >= 0) *first++ = ' ';
  return std::string(text, std::to_chars(first, text + sizeof text, value).ptr);
}

}  // namespace lum
