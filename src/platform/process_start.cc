#include "platform/process_start.h"

namespace lum {

// The arguments arrive as the bytes they were given: the program reads them
// as UTF-8, as it reads its text everywhere.
std::vector<std::string> start_process(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

}  // namespace lum
