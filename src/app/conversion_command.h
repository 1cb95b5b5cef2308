#pragma once

#include <string>

#include "app/command_line.h"

// A conversion run from the command line: the menu's operation driven with
// standard error as its screen and nobody at the keyboard.

namespace lum {

enum class ConversionKind { kImport, kExport };

// The two names as shown, their extensions added.
struct ConversionNames {
  std::string first;
  std::string second;
};

// Runs the conversion once; gives the exit status.
int run_conversion_command(const CommandLine& command, const CommandPlatform& platform, ConversionKind kind,
                           const ConversionNames& names);

}  // namespace lum
