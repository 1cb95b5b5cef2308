#include "common/conversion.h"

namespace lum {

JobResult run_conversion_steps(Conversion& conversion, const std::string& input, const std::string& output) {
  JobResult result = conversion.open_input(input);
  if (result.done()) result = conversion.prepare_outputs(output);
  if (result.done()) result = conversion.convert();
  return result;
}

}  // namespace lum
