#include "platform/system_reason.h"

#include <cstring>

#include "platform/windows_error.h"

namespace lum {

std::string system_reason(ErrorCode code) {
  if (code.words != nullptr) return code.words;
  if (code.system_error > 0) return std::strerror(code.system_error);
  if (code.system_error < 0) return windows_error_words(static_cast<unsigned long>(-code.system_error));
  return {};
}

}  // namespace lum
