#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace lum::bench {

using Clock = std::chrono::steady_clock;

// One conversion driven through the whole program in-process: the screen
// model, real files in `folder`, and a keyboard that types the menu choice
// and the two names and never has a key while a conversion runs.
struct ConversionRun {
  bool completed = false;  // "Successful Completion" was shown
  double seconds = 0;      // from the second name's Enter to the menu again
  // Import only: from the Enter to the first poll that sees the "Creating"
  // row of pass 3, and the process's peak memory at that moment.
  double index_passes_seconds = 0;
  std::uint64_t index_passes_peak_kib = 0;
  std::string screen;  // the screen when it did not complete
};

// choice '1' imports first_name.ged into second_name.DAT; '2' exports
// first_name.DAT into second_name.GED.
ConversionRun run_conversion(const std::string& folder, char choice, const std::string& first_name,
                             const std::string& second_name);

// The process's peak resident memory (VmHWM) in KiB.
std::uint64_t peak_memory_kib();

}  // namespace lum::bench
