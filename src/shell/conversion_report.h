#pragma once

#include <cstdint>
#include <string_view>

namespace lum {

// What a conversion tells besides its screen, for a listener that has no
// screen (the command line): the counters of the progress lines, the error
// handler's messages in their screen words, and the completion. The screen is
// drawn exactly as without a listener.
class ConversionReport {
 public:
  virtual ~ConversionReport() = default;
  // Import pass 1 (row 7), pass 2 (row 8), pass 3 (row 9).
  virtual void names_found(std::int64_t count) = 0;
  virtual void families_found(std::int64_t count) = 0;
  virtual void records_written(std::int64_t count) = 0;
  // Export (row 8): `done` of `total` records converted.
  virtual void records_converted(std::int64_t done, std::int64_t total) = 0;
  // A message the error handler shows, or a refusal, as one line.
  virtual void message(std::string_view text) = 0;
  // Something odd that does not stop the conversion, as one line.
  virtual void warning(std::string_view /*text*/) {}
  // "Successful Completion" is about to be shown.
  virtual void completed() = 0;
};

}  // namespace lum
