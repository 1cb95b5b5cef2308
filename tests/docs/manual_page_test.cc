#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "common/build_settings.h"
#include "docs/installed_tree.h"
#include "support/command_output.h"

namespace lum::testing {
namespace {

// The page as written, and as the build makes it: with the build's version.
const std::string kManualPage = LUM_SOURCE_DIR "/man/lumconvert.1.in";
std::string built_manual_page() { return build_tree() + "/lumconvert.1"; }

// Only the letters of a text, in lower case: "Path/File access error" and
// "PathFileAccessError" both give "pathfileaccesserror".
std::string letters(const std::string& text) {
  std::string result;
  for (char c : text) {
    if (std::isalpha(static_cast<unsigned char>(c)))
      result += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return result;
}

// The error codes as program_error.h declares them: code and name as
// lower-case letters only ("kDiskFull = 61" gives 61 and "diskfull").
std::vector<std::pair<int, std::string>> declared_error_codes() {
  std::string header = read_text_file(LUM_SOURCE_DIR "/src/platform/program_error.h");
  std::regex declaration(R"(constexpr ErrorCode k(\w+)\{(\d+)\};)");
  std::vector<std::pair<int, std::string>> codes;
  for (std::sregex_iterator it(header.begin(), header.end(), declaration), end; it != end; ++it) {
    int code = std::stoi((*it)[2]);
    if (code == 0) continue;  // kNone is no error
    codes.emplace_back(code, letters((*it)[1].str()));
  }
  return codes;
}

// The text of one ".SH" section, without its heading line.
std::string section(const std::string& page, const std::string& heading) {
  std::string start = "\n.SH " + heading + "\n";
  std::size_t from = page.find(start);
  if (from == std::string::npos) return "";
  from += start.size();
  std::size_t to = page.find("\n.SH ", from);
  return page.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// The entry of a ".TP" list whose tag line is ".B <tag>", as its letters.
std::string entry_letters(const std::string& text, const std::string& tag) {
  std::string start = ".TP\n.B " + tag + "\n";
  std::size_t from = text.find(start);
  if (from == std::string::npos) return "";
  from += start.size();
  std::size_t to = std::min(text.find("\n.TP", from), text.find("\n.PP", from));
  return letters(text.substr(from, to == std::string::npos ? std::string::npos : to - from));
}

TEST(ManualPage, RendersWithoutWarnings) {
  if (!program_available("groff")) GTEST_SKIP() << missing_program_message("groff", "groff-base");
  CommandResult result = run_command("groff -man -ww -z " + shell_quoted(built_manual_page()) + " 2>&1");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "") << "groff warnings";
}

// The header says the version --version says; nothing else of the page
// changes (its "@N25@" and "@U1@" stay as they are).
TEST(ManualPage, TheBuiltPageSaysTheBuildsVersion) {
  const std::string version_line = version_text().substr(0, version_text().find('\n'));
  ASSERT_EQ(version_line.rfind("lumconvert ", 0), 0u) << version_line;
  const std::string version = version_line.substr(std::string("lumconvert ").size());
  const std::string built = read_text_file(built_manual_page());
  const std::string header = ".TH LUMCONVERT 1 \"\" \"Lumenvale Convert " + version + "\" \"User Commands\"\n";
  EXPECT_EQ(built.substr(0, built.find('\n') + 1), header);
  const std::string source = read_text_file(kManualPage);
  EXPECT_EQ(built.substr(built.find('\n')), source.substr(source.find('\n')));
}

TEST(ManualPage, HasEverySection) {
  std::string page = read_text_file(kManualPage);
  for (const char* heading : {"NAME", "SYNOPSIS", "DESCRIPTION", "\"FILE NAMES\"", "OPTIONS", "FILES", "DIAGNOSTICS",
                              "\"EXIT STATUS\"", "ENVIRONMENT", "LIMITS", "\"SEE ALSO\"", "\"REPORTING BUGS\""}) {
    EXPECT_NE(section(page, heading), "") << heading;
  }
  // The page ends with where to report problems, as --help does.
  EXPECT_NE(page.rfind("\n.SH \"REPORTING BUGS\"\n"), std::string::npos);
  EXPECT_EQ(page.find("\n.SH ", page.rfind("\n.SH \"REPORTING BUGS\"\n") + 1), std::string::npos);
  EXPECT_NE(section(page, "\"REPORTING BUGS\"").find(std::string(settings::kReportAddress)), std::string::npos);
}

// Every option the command line takes is in OPTIONS, and every file the
// page sends a reader to is one that the package installs.
TEST(ManualPage, ListsEveryOptionAndNamesOnlyInstalledDocuments) {
  const std::string page = read_text_file(kManualPage);
  const std::string options = section(page, "OPTIONS");
  const std::string parser = read_text_file(LUM_SOURCE_DIR "/src/app/command_line.cc");
  const std::regex long_option(R"re(\{"([a-z-]+)", (no|required)_argument)re");
  int listed = 0;
  for (std::sregex_iterator it(parser.begin(), parser.end(), long_option), end; it != end; ++it, ++listed) {
    std::string name = (*it)[1];
    std::string escaped = std::regex_replace(name, std::regex("-"), "\\-");
    EXPECT_NE(options.find("\\-\\-" + escaped), std::string::npos) << "--" << name << " is missing from OPTIONS";
  }
  EXPECT_GE(listed, 5);
  const std::string see_also = section(page, "\"SEE ALSO\"") + section(page, "DIAGNOSTICS");
  const std::regex document(R"(\b([A-Z]+\.md)\b)");
  int documents = 0;
  for (std::sregex_iterator it(see_also.begin(), see_also.end(), document), end; it != end; ++it, ++documents) {
    const std::string name = (*it)[1];
    const bool installed = name == "README.md" || std::filesystem::exists(LUM_SOURCE_DIR "/docs/" + name);
    EXPECT_TRUE(installed) << name << " is not installed with the program";
  }
  EXPECT_GE(documents, 4);
}

TEST(ManualPage, ListsEveryErrorCodeWithItsNameInDiagnostics) {
  std::string diagnostics = section(read_text_file(kManualPage), "DIAGNOSTICS");
  std::vector<std::pair<int, std::string>> codes = declared_error_codes();
  ASSERT_GE(codes.size(), 19u) << "program_error.h was not parsed";
  for (const auto& [code, name] : codes) {
    std::string entry = entry_letters(diagnostics, std::to_string(code));
    EXPECT_NE(entry, "") << "error " << code << " is missing";
    EXPECT_NE(entry.find(name), std::string::npos) << "error " << code << " should be named " << name << ": " << entry;
  }
}

}  // namespace
}  // namespace lum::testing
