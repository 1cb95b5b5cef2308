#include "platform/private_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/posix_file_system.h"
#include "support/temporary_folder.h"

namespace lum::testing {
namespace {

namespace fs = std::filesystem;

// A run's folder is locked while it lives: the next run removes the folders
// of its naming that nobody holds (a run killed outright), and never one a
// live run holds, nor anything else in the temporary folder.
TEST(PrivateFolderTest, AnAbandonedRunsFolderIsRemovedByTheNextAndALiveOnesIsKept) {
  TemporaryFolder base("lumprivate");
  TemporaryFoldersIn here(base.path());
  PosixFileSystem files;
  std::string problem;
  std::unique_ptr<PrivateFolder> live = PrivateFolder::make(files, problem);
  ASSERT_NE(live, nullptr) << problem;
  std::ofstream(fs::path(live->path()) / "NAME.TMP") << "in use";
  // Another live run's, held as a run holds it.
  const fs::path held = base.path() / "lumconvert-0123456789";
  fs::create_directory(held);
  const int held_fd = ::open(held.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(held_fd, LOCK_EX | LOCK_NB), 0);
  const fs::path abandoned = base.path() / "lumconvert-abcdefghij";
  fs::create_directory(abandoned);
  std::ofstream(abandoned / "FAM.TMP") << "left by a killed run";
  const fs::path others[] = {base.path() / "lumconvert-short", base.path() / "lumconvert-ABCDEFGHIJ",
                             base.path() / "somebody-elses"};
  for (const fs::path& other : others) fs::create_directory(other);
  std::ofstream(base.path() / "lumconvert-klmnopqrst") << "a file, not a folder";

  std::unique_ptr<PrivateFolder> next = PrivateFolder::make(files, problem);
  ASSERT_NE(next, nullptr) << problem;
  EXPECT_FALSE(fs::exists(abandoned));
  EXPECT_TRUE(fs::exists(fs::path(live->path()) / "NAME.TMP"));
  EXPECT_TRUE(fs::exists(held));
  for (const fs::path& other : others) EXPECT_TRUE(fs::exists(other)) << other;
  EXPECT_TRUE(fs::exists(base.path() / "lumconvert-klmnopqrst"));

  // Ended, a run's folder goes with its lock; the other live one is still held.
  const std::string ended = live->path();
  live.reset();
  EXPECT_FALSE(fs::exists(ended));
  ::close(held_fd);
  next.reset();
  next = PrivateFolder::make(files, problem);
  EXPECT_FALSE(fs::exists(held));
}

}  // namespace
}  // namespace lum::testing
