#include "common/file_names.h"

#include <string>

#include "platform/host_path.h"

namespace lum {

std::string with_extension(std::string name, std::string_view extension) {
  // "." and ".." (and a name ending in a separator) name folders, not
  // files without an extension.
  const std::string leaf = host_leaf(name);
  if (!has_extension(name) && !leaf.empty() && leaf != "." && leaf != "..") name.append(extension);
  return name;
}

std::string input_file_name(FileSystem& files, const std::string& name, std::string_view extension) {
  if (files.kind(name) == PathKind::kFile) return name;
  return with_extension(name, extension);
}

// The last part of a host path, as the system separates it ("\" too on
// Windows).
bool has_extension(std::string_view path) {
  const std::string last = host_leaf(std::string(path));
  return last.size() > 1 && last.find('.', 1) != std::string::npos;
}

}  // namespace lum
