#include "common/file_names.h"

#include <string>

#include "platform/host_path.h"

namespace lum {

std::string with_extension(std::string name, std::string_view extension) {
  // "." and ".." name folders, not files without an extension.
  const std::size_t slash = name.find_last_of('/');
  const std::string_view leaf = std::string_view(name).substr(slash == std::string::npos ? 0 : slash + 1);
  if (!has_extension(name) && leaf != "." && leaf != "..") name.append(extension);
  return name;
}

// The last part of a host path, as the system separates it ("\" too on
// Windows).
bool has_extension(std::string_view path) {
  const std::string last = host_leaf(std::string(path));
  return last.size() > 1 && last.find('.', 1) != std::string::npos;
}

}  // namespace lum
