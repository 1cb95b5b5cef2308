#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lum::testing {

// A new empty folder under the system's temporary folder, removed with
// everything in it when the object goes.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const std::string& prefix = "lumconvert");
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// $TMPDIR pointed at a folder while this lives, for what the test and the
// programs it starts make in "the temporary folder"; the earlier value back
// after.
class TemporaryFoldersIn {
 public:
  explicit TemporaryFoldersIn(const std::filesystem::path& folder);
  ~TemporaryFoldersIn();
  TemporaryFoldersIn(const TemporaryFoldersIn&) = delete;
  TemporaryFoldersIn& operator=(const TemporaryFoldersIn&) = delete;

 private:
  std::optional<std::string> earlier_;
};

// The staged outputs' temporary files (".NAME.lumtmp-…") in a folder, by
// name: a run that ended, however it ended, leaves none.
std::vector<std::string> leftover_temporary_files(const std::filesystem::path& folder);

// True for the name /proc gives an unnamed file (O_TMPFILE) of a folder:
// "#" + its inode + " (deleted)".
bool is_unnamed_file_name(const std::string& name);

// True while process `pid` holds the temporary file of `output` open for
// writing: an unnamed file in its folder (where the system has them; the
// copy of standard input, unnamed there too, counts alike), else its hidden
// ".NAME.lumtmp-…" file.
bool stages_output(int pid, const std::filesystem::path& output);

}  // namespace lum::testing
