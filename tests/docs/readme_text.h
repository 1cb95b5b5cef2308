#pragma once

#include <sstream>
#include <string>
#include <vector>

// Reading the README's and the documents' text, for the tests that keep them
// equal to what the program does.

namespace lum::testing {

inline const std::string kReadme = LUM_SOURCE_DIR "/README.md";
// The record layouts and the exported GEDCOM's excerpt.
inline const std::string kFormatsDoc = LUM_SOURCE_DIR "/docs/FORMATS.md";

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

inline std::string without_trailing_blanks(std::string line) {
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// The fenced block that follows the line "<!-- marker -->", without its fences.
inline std::string fenced_block_after(const std::string& readme, const std::string& marker) {
  std::size_t at = readme.find("<!-- " + marker + " -->\n");
  if (at == std::string::npos) return "<no marker " + marker + ">";
  std::size_t open = readme.find("```", at);
  std::size_t from = readme.find('\n', open) + 1;
  std::size_t close = readme.find("\n```", from - 1);
  if (open == std::string::npos || close == std::string::npos) return "<no block after " + marker + ">";
  return close < from ? "" : readme.substr(from, close - from + 1);
}

}  // namespace lum::testing
