#pragma once

#include <string>

// The two halves of a host path, "/" separated: the folder ("" for the
// current one, "/" for the root) and the entry's own name.

namespace lum {

inline std::string host_parent(const std::string& path) {
  std::size_t cut = path.find_last_of('/');
  if (cut == std::string::npos) return "";
  return cut == 0 ? "/" : path.substr(0, cut);
}

inline std::string host_leaf(const std::string& path) {
  std::size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace lum
