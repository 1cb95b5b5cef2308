#include "common/file_names.h"

namespace lum {

std::string with_extension(std::string name, std::string_view extension) {
  // "." and ".." name folders, not files without an extension.
  const std::size_t slash = name.find_last_of('/');
  const std::string_view leaf = std::string_view(name).substr(slash == std::string::npos ? 0 : slash + 1);
  if (!has_extension(name) && leaf != "." && leaf != "..") name.append(extension);
  return name;
}

bool has_extension(std::string_view path) {
  std::size_t slash = path.find_last_of('/');
  std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return last.size() > 1 && last.find('.', 1) != std::string_view::npos;
}

}  // namespace lum
