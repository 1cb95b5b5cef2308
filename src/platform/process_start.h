#pragma once

#include <string>
#include <vector>

// What the program does first: its standard streams made ready for what it
// writes, and its arguments after its own name, in UTF-8.

namespace lum {

std::vector<std::string> start_process(int argc, char** argv);

}  // namespace lum
