#include "platform/pc_file_name.h"

#include <string_view>

#include "platform/cp437.h"

namespace lum {
namespace {

// On Windows the drive is the system's own and "/" separates as "\" does;
// elsewhere a drive names the one file tree and "/" is no PC character.
#if defined(_WIN32)
constexpr bool kSystemDrives = true;
constexpr const char* kSeparators = "\\/";
#else
constexpr bool kSystemDrives = false;
constexpr const char* kSeparators = "\\";
#endif

bool is_separator(char c) { return c == '\\' || (kSystemDrives && c == '/'); }

bool is_drive_prefix(std::string_view name) {
  if (name.size() < 2 || name[1] != ':') return false;
  char d = name[0];
  return (d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z');
}

bool is_forbidden(unsigned char c) {
  return c < 32 || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|' ||
         (c == '/' && !kSystemDrives);
}

}  // namespace

std::string_view pc_directory_part(std::string_view pc_name) {
  std::size_t cut = pc_name.find_last_of(kSeparators);
  if (cut != std::string_view::npos) return pc_name.substr(0, cut + 1);
  return is_drive_prefix(pc_name) ? pc_name.substr(0, 2) : std::string_view{};
}

std::string_view pc_last_component(std::string_view pc_name) {
  return pc_name.substr(pc_directory_part(pc_name).size());
}

ErrorCode pc_name_to_host_path(std::string_view pc_name, std::string& host_path) {
  const bool drive = is_drive_prefix(pc_name);
  std::string_view rest = drive ? pc_name.substr(2) : pc_name;
  std::string_view last = pc_last_component(rest);
  // "c:\data\" + ".ged": nothing before the extension.
  if (last.empty() || last.front() == '.') return error_code::kBadFileName;
  std::string path(drive && kSystemDrives ? pc_name.substr(0, 2) : std::string_view{});
  for (char ch : rest) {
    auto c = static_cast<unsigned char>(ch);
    if (is_separator(ch)) {
      if (path.empty() || path.back() != '/') path.push_back('/');
      continue;
    }
    if (is_forbidden(c)) return error_code::kBadFileName;
    path.push_back(ch);
  }
  host_path = cp437_to_utf8(path);
  return error_code::kNone;
}

}  // namespace lum
