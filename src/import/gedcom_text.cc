#include "import/gedcom_text.h"

namespace lum {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::string_view GedcomLineReader::next(Location at) {
  std::string_view line;
  files_.read_line(number_, line, at);
  if (first_) {
    first_ = false;
    if (begins_with(line, kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
  }
  return trim_blanks(line);
}

}  // namespace lum
