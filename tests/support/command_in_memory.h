#pragma once

#include <string>
#include <vector>

#include "support/memory_file_system.h"

// A command of the command line run in this process on an in-memory file
// system, its standard output and standard error caught.

namespace lum::testing {

struct Converted {
  int status;
  std::string err;
  std::string out;
};

// A conversion, or show, with standard output and standard error in files.
Converted convert(MemoryFileSystem& files, const std::vector<std::string>& arguments);

}  // namespace lum::testing
