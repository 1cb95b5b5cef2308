/*
 * Holds one pending failure reason per thread, tagged with its mapped code: each note replaces the
 * last, and a take clears it even when the code does not match.
 */
#include "platform/system_reason.h"

#include <cstring>

namespace lum {
namespace {

thread_local int noted_error_number = 0;
thread_local const char* noted_words = nullptr;
thread_local int noted_code = 0;

}  // namespace

void note_system_reason(int error_number, ErrorCode mapped) noexcept {
  noted_error_number = error_number;
  // The words are looked at first on taking, so leftover ones would hide this number.
  noted_words = nullptr;
  noted_code = mapped.value;
}

void note_refusal_reason(const char* words, ErrorCode mapped) noexcept {
  noted_error_number = 0;
  noted_words = words;
  noted_code = mapped.value;
}

std::string take_system_reason(ErrorCode code) {
  std::string words;
  if (noted_code == code.value) {
    if (noted_words != nullptr) {
      words = noted_words;
    } else if (noted_error_number != 0) {
      words = std::strerror(noted_error_number);
    }
  }
  noted_error_number = 0;
  noted_words = nullptr;
  noted_code = 0;
  return words;
}

}  // namespace lum
