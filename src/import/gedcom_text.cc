#include "import/gedcom_text.h"

namespace lum {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string_view trim_blanks(std::string_view line) {
  std::size_t begin = 0;
  std::size_t end = line.size();
  while (begin < end && is_blank(line[begin])) ++begin;
  while (end > begin && is_blank(line[end - 1])) --end;
  return line.substr(begin, end - begin);
}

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
