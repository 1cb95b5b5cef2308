#pragma once

#include <string>

// The two halves of a host path: the folder ("" for the current one, "/"
// for the root) and the entry's own name. "/" separates; on Windows "\"
// does too, and a drive ("c:") stands before the folder: "c:\" is its root,
// "c:" its current folder.

namespace lum {

namespace host_path_detail {

#if defined(_WIN32)
inline constexpr const char* kSeparators = "/\\";
// The length of a drive at the path's start ("c:"), else 0.
inline std::size_t drive_length(const std::string& path) {
  const bool letter = path.size() >= 2 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return letter && path[1] == ':' ? 2 : 0;
}
#else
inline constexpr const char* kSeparators = "/";
inline std::size_t drive_length(const std::string&) { return 0; }
#endif

}  // namespace host_path_detail

inline std::string host_parent(const std::string& path) {
  const std::size_t drive = host_path_detail::drive_length(path);
  std::size_t cut = path.find_last_of(host_path_detail::kSeparators);
  if (cut == std::string::npos || cut < drive) return path.substr(0, drive);
  return cut == drive ? path.substr(0, drive + 1) : path.substr(0, cut);
}

inline std::string host_leaf(const std::string& path) {
  const std::size_t drive = host_path_detail::drive_length(path);
  std::size_t cut = path.find_last_of(host_path_detail::kSeparators);
  return cut == std::string::npos || cut < drive ? path.substr(drive) : path.substr(cut + 1);
}

}  // namespace lum
