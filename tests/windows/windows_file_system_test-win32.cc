// The file system on Windows where it differs from POSIX: files open in
// another program, names beyond ASCII at the UTF-16 interface, both
// separators, names that differ in case, LockFileEx's folder locks.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/posix_file_system.h"
#include "platform/scratch_file.h"
#include "platform/system_reason.h"
#include "support/command_output.h"
#include "support/temporary_folder.h"

namespace lum::testing {
namespace {

namespace fs = std::filesystem;

// Another program's handle on a file, shared with nobody.
class HeldElsewhere {
 public:
  explicit HeldElsewhere(const fs::path& path)
      : h_(::CreateFileW(path.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldElsewhere() {
    if (h_ != INVALID_HANDLE_VALUE) ::CloseHandle(h_);
  }
  bool held() const { return h_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE h_;
};

class WindowsFiles : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_.path() / fs::u8path(name), std::ios::binary) << bytes;
    return name;
  }
  ErrorCode publish(const std::string& name, const std::string& line) {
    std::unique_ptr<OutputFile> out;
    if (ErrorCode e = files_.stage_output(name, out)) return e;
    if (ErrorCode e = out->write_line(line)) return e;
    return out->publish();
  }
  std::vector<std::string> names() {
    std::vector<std::string> listed;
    EXPECT_EQ(files_.list_directory("", listed), error_code::kNone);
    return listed;
  }

  TemporaryFolder folder_{"lumwinfiles"};
  PosixFileSystem files_{folder_.path().generic_string()};
};

TEST_F(WindowsFiles, AnOutputOpenInAnotherProgramFailsWithTheSystemsWordsAndKeepsTheFile) {
  write("TREE.GED", "the earlier file\r\n");
  {
    HeldElsewhere other(folder_.path() / "TREE.GED");
    ASSERT_TRUE(other.held());
    const ErrorCode e = publish("TREE.GED", "0 HEAD");
    EXPECT_EQ(e, error_code::kPathFileAccessError);
    EXPECT_NE(system_reason(e), "");  // Windows' words, in its language
  }
  // Neither lost nor half written, and no temporary file left.
  EXPECT_EQ(read_text_file((folder_.path() / "TREE.GED").string()), "the earlier file\r\n");
  EXPECT_EQ(leftover_temporary_files(folder_.path()), std::vector<std::string>{});
}

TEST_F(WindowsFiles, AnInputOpenInAnotherProgramIsRefusedWithTheSystemsWords) {
  write("tree.ged", "0 HEAD\r\n");
  HeldElsewhere other(folder_.path() / "tree.ged");
  ASSERT_TRUE(other.held());
  std::shared_ptr<InputSource> source;
  const ErrorCode e = files_.open_source("tree.ged", source);
  EXPECT_EQ(e, error_code::kPathFileAccessError);
  EXPECT_NE(system_reason(e), "");
}

// The opened file's state tells a change by another program (error 80 in
// the file table), and every reader reads the one file opened, whatever
// becomes of its name.
TEST_F(WindowsFiles, AnOpenedInputTellsAChangeAndOutlivesItsName) {
  write("tree.ged", "0 HEAD\r\n");
  std::shared_ptr<InputSource> source;
  ASSERT_EQ(files_.open_source("tree.ged", source), error_code::kNone);
  FileState before;
  ASSERT_EQ(source->state(before), error_code::kNone);
  std::ofstream(folder_.path() / "tree.ged", std::ios::binary | std::ios::app) << "0 TRLR\r\n";
  FileState after;
  ASSERT_EQ(source->state(after), error_code::kNone);
  EXPECT_NE(after, before);
  EXPECT_EQ(after.size, 16u);
  EXPECT_EQ(files_.remove("tree.ged"), error_code::kNone);
  std::unique_ptr<InputFile> in;
  ASSERT_EQ(source->read_lines(in), error_code::kNone);
  std::string line;
  ASSERT_EQ(in->read_line(line), error_code::kNone);
  ASSERT_EQ(in->read_line(line), error_code::kNone);
  EXPECT_EQ(line, "0 TRLR");
}

TEST_F(WindowsFiles, APublishedFileKeepsTheEarlierOneAsItsBackup) {
  write("TREE.GED", "earlier\r\n");
  ASSERT_EQ(publish("TREE.GED", "newer"), error_code::kNone);
  EXPECT_EQ(read_text_file((folder_.path() / "TREE.GED").string()), "newer\r\n");
  EXPECT_EQ(read_text_file((folder_.path() / "TREE.GED~").string()), "earlier\r\n");
  EXPECT_TRUE(leftover_temporary_files(folder_.path()).empty());
}

TEST_F(WindowsFiles, NamesBeyondAsciiAndBothSeparatorsNameTheirFiles) {
  fs::create_directory(folder_.path() / fs::u8path("Ærø"));
  ASSERT_EQ(publish("Ærø\\Müller.GED", "0 HEAD"), error_code::kNone);
  std::vector<std::string> listed;
  ASSERT_EQ(files_.list_directory("Ærø", listed), error_code::kNone);
  EXPECT_EQ(listed, std::vector<std::string>{"Müller.GED"});
  EXPECT_EQ(files_.kind("Ærø/Müller.GED"), PathKind::kFile);
  EXPECT_EQ(files_.kind("Ærø"), PathKind::kDirectory);
  std::shared_ptr<InputSource> source;
  ASSERT_EQ(files_.open_source("Ærø/Müller.GED", source), error_code::kNone);
  std::unique_ptr<InputFile> in;
  ASSERT_EQ(source->read_lines(in), error_code::kNone);
  std::string line;
  ASSERT_EQ(in->read_line(line), error_code::kNone);
  EXPECT_EQ(line, "0 HEAD");
  // A name that is no UTF-8 names no file.
  EXPECT_EQ(files_.open_source("\xff.ged", source), error_code::kBadFileName);
}

TEST_F(WindowsFiles, NamesThatDifferInCaseAreOneFile) {
  write("tree.ged", "0 HEAD\r\n");
  FileState lower;
  FileState upper;
  ASSERT_EQ(files_.state("tree.ged", true, lower), error_code::kNone);
  ASSERT_EQ(files_.state("TREE.GED", false, upper), error_code::kNone);
  EXPECT_EQ(lower.identity, upper.identity);
  EXPECT_NE(lower.identity, FileIdentity{});
  EXPECT_EQ(lower.size, 8u);
}

TEST_F(WindowsFiles, AHeldFolderLockIsBusyUntilItGoes) {
  std::unique_ptr<FolderLock> first;
  ASSERT_EQ(files_.lock_folders({"", "."}, first), error_code::kNone);
  ASSERT_NE(first, nullptr);
  std::unique_ptr<FolderLock> second;
  EXPECT_EQ(files_.lock_folders({""}, second), error_code::kNone);
  EXPECT_EQ(second, nullptr);
  first.reset();
  EXPECT_EQ(files_.lock_folders({""}, second), error_code::kNone);
  EXPECT_NE(second, nullptr);
  // A folder that is not there goes unguarded; its outputs fail on their own.
  std::unique_ptr<FolderLock> missing;
  EXPECT_EQ(files_.lock_folders({"nothing\\here"}, missing), error_code::kNone);
  EXPECT_NE(missing, nullptr);
}

TEST_F(WindowsFiles, TheScratchFileIsGoneWhenItCloses) {
  const fs::path before = fs::current_path();
  fs::current_path(folder_.path());
  {
    ScratchFile scratch;
    std::uint64_t at = 0;
    ASSERT_EQ(scratch.append("abc", at), error_code::kNone);
    ASSERT_EQ(scratch.append(std::string(3000, 'x'), at), error_code::kNone);
    EXPECT_EQ(at, 3u);
    std::string back;
    ASSERT_EQ(scratch.read(1, 4, back), error_code::kNone);
    EXPECT_EQ(back, "bcxx");
    EXPECT_EQ(scratch.read(3000, 10, back), error_code::kDeviceIoError);  // never written there
  }
  fs::current_path(before);
  EXPECT_TRUE(names().empty());
}

}  // namespace
}  // namespace lum::testing
