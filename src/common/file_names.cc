#include "common/file_names.h"

#include <string>

#include "platform/host_path.h"

namespace lum {

std::string with_extension(std::string name, std::string_view extension) {
  if (!has_extension(name)) name.append(extension);
  return name;
}

// The last part of a host path, as the system separates it ("\" too on
// Windows).
bool has_extension(std::string_view path) {
  const std::string last = host_leaf(std::string(path));
  return last.size() > 1 && last.find('.', 1) != std::string::npos;
}

}  // namespace lum
