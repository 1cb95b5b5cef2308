#pragma once

#include <span>

#include "app/command_line.h"
#include "common/conversion_descriptor.h"

// The program's conversions, each as its descriptor tells it: the command
// line's driver, its usage text and the menu read them here. A new
// conversion is its job, its descriptor and a line in this list.

namespace lum {

std::span<const ConversionDescriptor* const> conversions();

// The conversion that a parsed import or export asks for (by its command
// word and option); null for any other command.
const ConversionDescriptor* conversion_for(const CommandLine& command);

}  // namespace lum
