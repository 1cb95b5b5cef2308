/*
 * Turns the system time into a local calendar date.
 */
#include "platform/clock.h"

#include <ctime>

namespace lum {

Date SystemClock::today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace lum
