#include "platform/system_reason.h"

#include <cstring>

namespace lum {

std::string system_reason(ErrorCode code) {
  if (code.words != nullptr) return code.words;
  if (code.system_error != 0) return std::strerror(code.system_error);
  return {};
}

}  // namespace lum
