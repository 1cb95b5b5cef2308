#include "datafile/record.h"

#include <algorithm>
#include <cstring>

namespace lum {

void Record::set(Field field, std::string_view value) {
  char* out = bytes_.data() + field.offset;
  std::size_t n = std::min(value.size(), field.width);
  if (n > 0) std::memcpy(out, value.data(), n);
  std::memset(out + n, ' ', field.width - n);
}

}  // namespace lum
