#include "platform/file_table.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/pc_file_name.h"
#include "platform/posix_file_system.h"
#include "platform/system_reason.h"
#include "support/memory_file_system.h"
#include "support/temporary_folder.h"

namespace lum::testing {
namespace {

namespace stdfs = std::filesystem;
constexpr Location kAt{7};

ErrorCode code_of(const std::function<void()>& step) {
  try {
    step();
  } catch (const ProgramError& e) {
    EXPECT_EQ(e.location, kAt);
    return e.code;
  }
  return error_code::kNone;
}

// A temporary folder with the real file system rooted in it.
class PosixFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = temporary.path().string();
    fs = std::make_unique<PosixFileSystem>(folder);
    files = std::make_unique<FileTable>(*fs);
  }
  void TearDown() override { files.reset(); }
  void put(const std::string& name, const std::string& bytes) {
    stdfs::create_directories((stdfs::path(folder) / name).parent_path());
    std::ofstream(stdfs::path(folder) / name, std::ios::binary) << bytes;
  }
  std::string get(const std::string& name) {
    std::ifstream in(stdfs::path(folder) / name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  std::vector<std::string> lines_of(const std::string& name) {
    files->open_input(1, name, kAt);
    std::vector<std::string> lines;
    std::string line;
    while (!files->at_end(1, kAt)) {
      files->read_line(1, line, kAt);
      lines.push_back(line);
    }
    EXPECT_EQ(code_of([&] { files->read_line(1, line, kAt); }), error_code::kInputPastEndOfFile);
    files->close(1, kAt);
    files->end_run();  // the next reading is a run of its own
    return lines;
  }

  TemporaryFolder temporary{"lumfiles"};
  std::string folder;
  std::unique_ptr<PosixFileSystem> fs;
  std::unique_ptr<FileTable> files;
};

TEST_F(PosixFilesTest, LinesEndAtCrLfALoneLfOrALoneCr) {
  using V = std::vector<std::string>;
  struct Case {
    std::string bytes;
    V lines;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"a\r\nb\r\n", V{"a", "b"}},
           {"a\nb\n", V{"a", "b"}},
           {"a\rb\r", V{"a", "b"}},
           {"a\r\n\r\nb", V{"a", "", "b"}},
           {"a\n\rb", V{"a", "", "b"}},
           {"last line without end", V{"last line without end"}},
           {"", V{}},
           {"\r\n", V{""}},
       }) {
    put("t.ged", c.bytes);
    EXPECT_EQ(lines_of("t.ged"), c.lines);
  }
}

TEST_F(PosixFilesTest, LongLinesAndLineEndsAcrossTheReadBufferSurvive) {
  std::string big(200000, 'x');
  std::string bytes;
  for (int i = 0; i < 3; ++i) bytes += big + "\r\n";
  // a CR LF split across a 64 KiB boundary
  std::string split = std::string(65535, 'y') + "\r\n" + "z";
  put("big.ged", bytes);
  EXPECT_EQ(lines_of("big.ged"), (std::vector<std::string>{big, big, big}));
  put("split.ged", split);
  EXPECT_EQ(lines_of("split.ged"), (std::vector<std::string>{std::string(65535, 'y'), "z"}));
}

// In-place reads at the ends of the 64 KiB read buffer: a CR LF split over
// two fills, a CR as a fill's last byte with no LF after it, a line that
// fills a buffer exactly, a line over two buffers.
TEST_F(PosixFilesTest, LinesReadInPlaceSurviveTheReadBufferBoundary) {
  constexpr std::size_t kFill = 65536;
  const std::vector<std::string> expected = {
      std::string(kFill - 1, 'a'), "z",                      // CR at offset kFill - 1, LF after it
      std::string(kFill - 4, 'b'), "w",                      // CR at offset 2 kFill - 1, then "w"
      std::string(kFill - 3, 'p'), std::string(kFill, 'f'),  // "f..." is the fourth fill exactly
      std::string(70000, 'l'),     "end"};
  const std::string bytes = expected[0] + "\r\n" + expected[1] + "\r" + expected[2] + "\r" + expected[3] + "\n" +
                            expected[4] + "\n" + expected[5] + "\n" + expected[6] + "\r\n" + expected[7];
  ASSERT_EQ(bytes.find('f'), 3 * kFill);
  ASSERT_EQ(bytes[2 * kFill - 1], '\r');
  put("b.ged", bytes);
  files->open_input(1, "b.ged", kAt);
  std::vector<std::string> lines;
  std::string_view line;
  while (!files->at_end(1, kAt)) {
    files->read_line(1, line, kAt);
    lines.emplace_back(line);
  }
  EXPECT_EQ(code_of([&] { files->read_line(1, line, kAt); }), error_code::kInputPastEndOfFile);
  files->close(1, kAt);
  EXPECT_EQ(lines, expected);
}

TEST_F(PosixFilesTest, WrittenLinesEndInCrLfAndBytesStayBytes) {
  files->open_output(2, "OUT.GED", kAt);
  files->write_line(2, "0 HEAD", kAt);
  files->write_line(2, std::string("\x82\xff\x01", 3), kAt);
  files->close(2, kAt);
  EXPECT_EQ(get("OUT.GED"), std::string("0 HEAD\r\n\x82\xff\x01\r\n", 13));
  // Never written over: creation is exclusive.
  EXPECT_EQ(code_of([&] { files->open_output(2, "OUT.GED", kAt); }), error_code::kPathFileAccessError);
  EXPECT_EQ(get("OUT.GED"), std::string("0 HEAD\r\n\x82\xff\x01\r\n", 13));
}

TEST_F(PosixFilesTest, RecordsAreReadBackWithWritesInAnyOrderAndZerosBeyondTheEnd) {
  files->open_records(4, "D.DAT", true, kAt);
  std::string a(256, 'a'), b(256, 'b'), h(256, 'h'), got(256, '?');
  files->write_record(4, 1, a.data(), kAt);
  files->write_record(4, 2, b.data(), kAt);
  files->write_record(4, 3, b.data(), kAt);
  files->write_record(4, 1, h.data(), kAt);
  files->read_record(4, 2, got.data(), kAt);
  EXPECT_EQ(got, b);
  files->read_record(4, 1, got.data(), kAt);
  EXPECT_EQ(got, h);
  files->read_record(4, 5, got.data(), kAt);
  EXPECT_EQ(got, std::string(256, '\0'));
  EXPECT_EQ(code_of([&] { files->read_record(4, 0, got.data(), kAt); }), error_code::kBadRecordNumber);
  // Staged: the name appears only when the file is published.
  EXPECT_FALSE(stdfs::exists(stdfs::path(folder) / "D.DAT"));
  files->publish(4, kAt);
  EXPECT_EQ(get("D.DAT"), h + b + b);
  files->open_records(4, "D.DAT", false, kAt);
  EXPECT_EQ(files->record_count(4, kAt), 3u);
  files->close(4, kAt);
  EXPECT_EQ(get("D.DAT"), h + b + b);
}

TEST_F(PosixFilesTest, FailuresCarryTheirCodes) {
  std::string line;
  put("sub/a.ged", "x");
  EXPECT_EQ(code_of([&] { files->open_input(1, "nothere.ged", kAt); }), error_code::kFileNotFound);
  EXPECT_EQ(code_of([&] { files->open_input(1, "nodir\\a.ged", kAt); }), error_code::kPathNotFound);
  EXPECT_EQ(code_of([&] { files->open_output(1, "nodir\\a.GED", kAt); }), error_code::kPathNotFound);
  EXPECT_EQ(code_of([&] { files->open_input(1, "sub", kAt); }), error_code::kPathFileAccessError);
  EXPECT_EQ(code_of([&] { files->open_input(1, "a*b.ged", kAt); }), error_code::kBadFileName);
  EXPECT_EQ(code_of([&] { files->open_input(1, ".ged", kAt); }), error_code::kBadFileName);
  EXPECT_EQ(code_of([&] { files->read_line(3, line, kAt); }), error_code::kBadFileNameOrNumber);
  files->open_input(1, "sub\\a.ged", kAt);
  EXPECT_EQ(code_of([&] { files->open_input(1, "sub\\a.ged", kAt); }), error_code::kFileAlreadyOpen);
  EXPECT_EQ(code_of([&] { files->write_line(1, "x", kAt); }), error_code::kBadFileMode);
  EXPECT_EQ(code_of([&] { files->remove("gone.tmp", kAt); }), error_code::kFileNotFound);
  if (geteuid() != 0) {
    put("ro.GED", "x");
    chmod((stdfs::path(folder) / "ro.GED").c_str(), 0444);
    EXPECT_EQ(code_of([&] { files->open_output(2, "ro.GED", kAt); }), error_code::kPathFileAccessError);
  }
}

// The system's words travel with the failure they explain: a failure that
// the system did not explain is told by its code's name, even right after
// one whose words nobody asked for.
TEST_F(PosixFilesTest, TheSystemsWordsTravelWithTheirFailure) {
  auto reason_of = [](const std::function<void()>& step) {
    try {
      step();
    } catch (const FileError& e) {
      return e.reason;
    }
    return std::string("no failure");
  };
  EXPECT_EQ(reason_of([&] { files->open_input(1, "nothere.ged", kAt); }), std::strerror(ENOENT));
  std::shared_ptr<InputSource> source;
  ASSERT_EQ(fs->open_source("nothere.ged", source), error_code::kFileNotFound);  // its words not asked for

  MemoryFileSystem memory;
  memory.set_fault([](FsOperation op, const std::string& path) {
    if (op != FsOperation::kWriteLine) return error_code::kNone;
    return path == "full.GED" ? with_system_error(error_code::kDiskFull, ENOSPC) : error_code::kFileNotFound;
  });
  FileTable table(memory);
  table.open_output(1, "full.GED", kAt);
  table.open_output(2, "odd.GED", kAt);
  EXPECT_EQ(reason_of([&] { table.write_line(2, "x", kAt); }), "File not found");
  EXPECT_EQ(reason_of([&] { table.write_line(1, "x", kAt); }), std::strerror(ENOSPC));
  EXPECT_EQ(reason_of([&] { table.open_input(3, "missing.ged", kAt); }), std::strerror(ENOENT))
      << "the fake explains its own failures as the system would";
}

// What may be found at an output's name. Creation refuses each of them;
// the backup moves each but a folder away, a link as the link itself.
TEST_F(PosixFilesTest, OutputsAreCreatedAnewAndNeverThroughWhatIsAtTheirName) {
  const stdfs::path outside = stdfs::path(folder) / "outside";
  stdfs::create_directory(outside);
  const std::string kept = "the victim's notes\r\n";
  std::ofstream(outside / "notes.txt", std::ios::binary) << kept;
  const stdfs::path out = stdfs::path(folder) / "OUT.GED";
  const stdfs::path backup = stdfs::path(folder) / "OUT.GED~";
  struct Case {
    std::string what;
    std::function<void()> plant;
    stdfs::file_type backed_up;  // what the backup is; none: refused, it stays at the name
  };
  for (const Case& c : std::initializer_list<Case>{
           {"a link to a file outside", [&] { stdfs::create_symlink(outside / "notes.txt", out); },
            stdfs::file_type::symlink},
           {"a dangling link", [&] { stdfs::create_symlink(outside / "gone.txt", out); }, stdfs::file_type::symlink},
           {"a hard link to a file outside", [&] { stdfs::create_hard_link(outside / "notes.txt", out); },
            stdfs::file_type::regular},
           {"a FIFO", [&] { ASSERT_EQ(mkfifo(out.c_str(), 0600), 0); }, stdfs::file_type::none},
           {"a folder", [&] { stdfs::create_directory(out); }, stdfs::file_type::none},
       }) {
    c.plant();
    EXPECT_EQ(code_of([&] { files->open_output(1, "OUT.GED", kAt); }), error_code::kPathFileAccessError) << c.what;
    // A staged output takes the name only when published, what was there
    // moved to the backup (a link itself, never its target); a folder or a
    // FIFO there is refused before anything is written.
    if (c.backed_up == stdfs::file_type::none) {
      const stdfs::file_type planted = stdfs::symlink_status(out).type();
      EXPECT_EQ(code_of([&] { files->open_staged_output(1, "OUT.GED", kAt); }), error_code::kOutputIsInput) << c.what;
      EXPECT_EQ(stdfs::symlink_status(out).type(), planted) << c.what;
      EXPECT_FALSE(stdfs::exists(backup)) << c.what;
      stdfs::remove(out);
    } else {
      files->open_staged_output(1, "OUT.GED", kAt);
      files->write_line(1, "0 HEAD", kAt);
      files->publish(1, kAt);
      EXPECT_EQ(stdfs::symlink_status(backup).type(), c.backed_up) << c.what;
      EXPECT_EQ(stdfs::symlink_status(out).type(), stdfs::file_type::regular) << c.what;
      EXPECT_EQ(get("OUT.GED"), "0 HEAD\r\n") << c.what;
      stdfs::remove(out);
      stdfs::remove(backup);
    }
    EXPECT_EQ(get("outside/notes.txt"), kept) << c.what;
    EXPECT_EQ(leftover_temporary_files(folder), std::vector<std::string>{}) << c.what;
  }
  // Nothing at the name is nothing to back up or remove; an older backup is replaced.
  files->remove_if_present("OUT.GED", kAt);
  put("OUT.GED~", "oldest");
  put("OUT.GED", "newer");
  files->open_staged_output(1, "OUT.GED", kAt);
  files->publish(1, kAt);
  EXPECT_EQ(get("OUT.GED~"), "newer");
  EXPECT_EQ(get("OUT.GED"), "");
  // The backup is given as a second name of the earlier file; where the
  // backup already is that file, nothing of the step stays behind.
  stdfs::remove(stdfs::path(folder) / "OUT.GED~");
  stdfs::create_hard_link(out, backup);
  files->open_staged_output(1, "OUT.GED", kAt);
  files->write_line(1, "0 TRLR", kAt);
  files->publish(1, kAt);
  EXPECT_EQ(get("OUT.GED"), "0 TRLR\r\n");
  EXPECT_EQ(get("OUT.GED~"), "");
  EXPECT_EQ(stdfs::hard_link_count(backup), 1u);
  EXPECT_EQ(leftover_temporary_files(folder), std::vector<std::string>{});
  // The new file takes the earlier one's permissions: a file kept private
  // stays private.
  for (const stdfs::perms earlier : {stdfs::perms::owner_read | stdfs::perms::owner_write,
                                     stdfs::perms::owner_all | stdfs::perms::group_read}) {
    stdfs::permissions(out, earlier);
    files->open_staged_output(1, "OUT.GED", kAt);
    files->publish(1, kAt);
    EXPECT_EQ(stdfs::status(out).permissions(), earlier);
  }
}

// A staged output has no name while it is written where the system has
// unnamed files, so that no end of the run leaves it; where they are refused
// it is a hidden file beside the output. Either way publishing keeps the
// earlier file as NAME~, and discarding leaves nothing.
TEST_F(PosixFilesTest, AStagedOutputIsUnnamedUntilPublishedElseHidden) {
  for (bool named : {false, true}) {
    const std::string what = named ? "named" : "unnamed";
    PosixFileSystem system(folder, false, named);
    FileTable table(system);
    put("OUT.GED", "earlier");
    table.open_staged_output(1, "OUT.GED", kAt);
    table.write_line(1, "0 HEAD", kAt);
    EXPECT_TRUE(stages_output(getpid(), stdfs::path(folder) / "OUT.GED")) << what;
    EXPECT_EQ(leftover_temporary_files(folder).size(), named ? 1u : 0u) << what;
    table.publish(1, kAt);
    EXPECT_EQ(get("OUT.GED"), "0 HEAD\r\n") << what;
    EXPECT_EQ(get("OUT.GED~"), "earlier") << what;
    table.open_staged_output(1, "OUT.GED", kAt);
    table.write_line(1, "0 TRLR", kAt);
    table.discard(1);
    EXPECT_FALSE(stages_output(getpid(), stdfs::path(folder) / "OUT.GED")) << what;
    EXPECT_EQ(get("OUT.GED"), "0 HEAD\r\n") << what;
    EXPECT_EQ(leftover_temporary_files(folder), std::vector<std::string>{}) << what;
    stdfs::remove(stdfs::path(folder) / "OUT.GED~");
  }
  // What a run killed while its output was named hidden left of it goes
  // with the next staging of that output (which holds the folder's lock);
  // nothing else does.
  for (const char* left : {".OUT.GED.lumtmp-k1lled", ".OUT.GED.lumtmp-k1lled~"}) put(left, "left");
  const std::vector<std::string> kept = {".OTHER.GED.lumtmp-abc123", ".OUT.GED.lumtmp-ABC123",
                                         ".OUT.GED.lumtmp-abc1234"};
  for (const std::string& name : kept) put(name, "not a leftover of OUT.GED");
  files->open_staged_output(1, "OUT.GED", kAt);
  EXPECT_EQ(leftover_temporary_files(folder), kept);
  files->discard(1);
}

// Neither a FIFO nor a device nor a socket nor a folder is read: each would
// wait in open() or read() or never end. The FIFO has a writer here, so that
// an open that waited for one would not hang the test.
TEST_F(PosixFilesTest, InputsMustBeRegularFiles) {
  const stdfs::path in = stdfs::path(folder) / "in.ged";
  int fifo_writer = -1;
  int socket_fd = -1;
  struct Case {
    std::string what;
    std::function<void()> plant;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"a folder", [&] { stdfs::create_directory(in); }},
           {"a FIFO",
            [&] {
              ASSERT_EQ(mkfifo(in.c_str(), 0600), 0);
              fifo_writer = ::open(in.c_str(), O_RDWR | O_NONBLOCK);
              ASSERT_GE(fifo_writer, 0);
            }},
           {"a link to /dev/zero", [&] { stdfs::create_symlink("/dev/zero", in); }},
           {"a socket",
            [&] {
              socket_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
              sockaddr_un address{};
              address.sun_family = AF_UNIX;
              ASSERT_LT(in.string().size(), sizeof address.sun_path);
              std::strcpy(address.sun_path, in.c_str());
              ASSERT_EQ(::bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            }},
       }) {
    c.plant();
    EXPECT_EQ(code_of([&] { files->open_input(1, "in.ged", kAt); }), error_code::kPathFileAccessError) << c.what;
    EXPECT_EQ(code_of([&] { files->open_records(2, "in.ged", false, kAt); }), error_code::kPathFileAccessError)
        << c.what;
    EXPECT_FALSE(files->is_open(1)) << c.what;
    if (fifo_writer >= 0) ::close(fifo_writer);
    if (socket_fd >= 0) ::close(socket_fd);
    fifo_writer = socket_fd = -1;
    stdfs::remove(in);
  }
  // A link to a regular file is read as the file.
  put("real.ged", "0 TRLR\r\n");
  stdfs::create_symlink("real.ged", in);
  EXPECT_EQ(lines_of("in.ged"), std::vector<std::string>{"0 TRLR"});
}

// A lock is taken or the run does not start. On Linux the folder itself is
// locked, so no lock file is made and whatever lies at the lock file's name
// changes nothing; with lock files (elsewhere, or where a file system
// cannot lock a folder) a lock file that cannot be opened, is a link or is
// no regular file refuses the conversion, naming it, without waiting.
TEST_F(PosixFilesTest, EveryFolderIsLockedOrTheConversionIsRefused) {
  const stdfs::path lock_file = stdfs::path(folder) / kLockFileName;
  struct Case {
    std::string what;
    std::function<void()> plant;
    std::string reason;  // of the refusal with lock files; "" where the lock is taken
  };
  const std::string kLink = "its lock file .lumconvert.lock is a link";
  const std::string kNotRegular = "its lock file .lumconvert.lock is not a regular file";
  for (const Case& c : std::initializer_list<Case>{
           {"no lock file", [] {}, ""},
           {"a lock file of another user",
            [&] {
              put(kLockFileName, "");
              stdfs::permissions(lock_file, stdfs::perms::owner_read);
            },
            ""},
           {"an unreadable lock file",
            [&] {
              put(kLockFileName, "");
              stdfs::permissions(lock_file, stdfs::perms::none);
            },
            "Permission denied"},
           {"a FIFO", [&] { ASSERT_EQ(mkfifo(lock_file.c_str(), 0600), 0); }, kNotRegular},
           {"a folder", [&] { stdfs::create_directory(lock_file); }, kNotRegular},
           {"a link to a file",
            [&] {
              put("elsewhere", "");
              stdfs::create_symlink("elsewhere", lock_file);
            },
            kLink},
           {"a dangling link", [&] { stdfs::create_symlink("nowhere", lock_file); }, kLink},
       }) {
    c.plant();
    const bool planted = stdfs::symlink_status(lock_file).type() != stdfs::file_type::not_found;
    // The folder itself (Linux): taken, and it keeps others out.
    std::unique_ptr<FolderLock> lock = files->lock_folders({"out.DAT"}, kAt);
    EXPECT_TRUE(lock) << c.what;
    PosixFileSystem other_program(folder);
    std::unique_ptr<FolderLock> second;
    EXPECT_EQ(other_program.lock_folders({""}, second), error_code::kNone) << c.what;
    EXPECT_FALSE(second) << c.what << ": the folder is held";
    lock.reset();
    EXPECT_EQ(other_program.lock_folders({""}, second), error_code::kNone) << c.what;
    EXPECT_TRUE(second) << c.what << ": free once let go";
    second.reset();
    EXPECT_EQ(stdfs::symlink_status(lock_file).type() != stdfs::file_type::not_found, planted)
        << c.what << ": no lock file is made or removed";

    // With lock files.
    const bool unreadable_for_root = ::geteuid() == 0 && c.reason == "Permission denied";
    PosixFileSystem by_files(folder, true);
    FileTable table(by_files);
    if (c.reason.empty() || unreadable_for_root) {
      std::unique_ptr<FolderLock> held = table.lock_folders({"out.DAT"}, kAt);
      EXPECT_TRUE(held) << c.what;
      PosixFileSystem other_by_files(folder, true);
      EXPECT_EQ(other_by_files.lock_folders({""}, second), error_code::kNone) << c.what;
      EXPECT_FALSE(second) << c.what << ": the lock file is held";
    } else {
      try {
        table.lock_folders({"out.DAT"}, kAt);
        ADD_FAILURE() << c.what << ": not refused";
      } catch (const FileError& e) {
        EXPECT_EQ(e.action, "lock") << c.what;
        EXPECT_EQ(e.file, ".") << c.what;  // the folder as the program names it: the current one
        EXPECT_EQ(e.reason, c.reason) << c.what;
      }
    }
    std::error_code ignored;
    stdfs::permissions(lock_file, stdfs::perms::owner_all, ignored);
    stdfs::remove(lock_file, ignored);
  }
}

// An input rewritten in place, its size kept and its modification time set
// back, is still told as changed (by its change time); one that only lost
// its name (another file renamed over it) is the same bytes and is not.
TEST_F(PosixFilesTest, AnInputRewrittenWithItsModificationTimeRestoredIsChanged) {
  const stdfs::path in = stdfs::path(folder) / "in.ged";
  put("in.ged", "0 HEAD\r\n0 TRLR\r\n");
  files->open_input(1, "in.ged", kAt);
  files->close(1, kAt);
  struct stat before {};
  ASSERT_EQ(::stat(in.c_str(), &before), 0);
  put("other.ged", "0 HEAD\r\n0 TRLR\r\n");
  stdfs::rename(stdfs::path(folder) / "other.ged", in);
  EXPECT_EQ(code_of([&] { files->check_inputs_unchanged(kAt); }), error_code::kNone) << "renamed over";

  files->end_run();
  files->open_input(1, "in.ged", kAt);
  files->close(1, kAt);
  ASSERT_EQ(::stat(in.c_str(), &before), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a change time of its own
  put("in.ged", "0 HEAD\r\n0 TLRR\r\n");
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, in.c_str(), times, 0), 0);
  EXPECT_EQ(code_of([&] { files->check_inputs_unchanged(kAt); }), error_code::kInputChanged);
}

TEST_F(PosixFilesTest, AFileIsFoundWhateverTheCaseOfItsName) {
  put("family.GED", "0 TRLR\r\n");
  put("dir/Smith.GED", "0 TRLR\r\n");
  EXPECT_EQ(files->name_of(files->open_input(1, "family.ged", kAt)), "family.GED");
  files->close(1, kAt);
  EXPECT_EQ(files->name_of(files->open_input(1, "c:dir\\SMITH.ged", kAt)), "c:dir\\Smith.GED");
  files->close(1, kAt);
  // Only the last component is matched regardless of case.
  EXPECT_EQ(code_of([&] { files->open_records(2, "DIR\\smith.ged", false, kAt); }), error_code::kPathNotFound);
}

TEST(PcFileName, MapsToHostPaths) {
  struct Case {
    std::string pc;
    ErrorCode code;
    std::string host;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"smith.ged", error_code::kNone, "smith.ged"},
           {"c:\\lumdata\\smith.ged", error_code::kNone, "/lumdata/smith.ged"},
           {"c:smith.ged", error_code::kNone, "smith.ged"},
           {"data\\smith.DAT", error_code::kNone, "data/smith.DAT"},
           {"\x82t\xe9.ged", error_code::kNone, "\xc3\xa9t\xce\x98.ged"},
           {"ab:c.ged", error_code::kBadFileName, ""},
           {"a:b.ged", error_code::kNone, "b.ged"},
           {"a\tb.ged", error_code::kBadFileName, ""},
           {"a?.ged", error_code::kBadFileName, ""},
           {"a|b.ged", error_code::kBadFileName, ""},
           {".ged", error_code::kBadFileName, ""},
           {"c:\\data\\.ged", error_code::kBadFileName, ""},
       }) {
    std::string host;
    EXPECT_EQ(pc_name_to_host_path(c.pc, host), c.code) << c.pc;
    if (c.code == error_code::kNone) {
      EXPECT_EQ(host, c.host) << c.pc;
    }
  }
}

TEST(MemoryFiles, LinesAreSplitAcrossTinyBuffers) {
  MemoryFileSystem fs;
  fs.set_file("a.ged", "one\r\ntwo\rthree\nfour");
  FileTable files(fs);
  files.open_input(1, "a.ged", kAt);
  std::string line, all;
  while (!files.at_end(1, kAt)) {
    files.read_line(1, line, kAt);
    all += line + "|";
  }
  EXPECT_EQ(all, "one|two|three|four|");
}

}  // namespace
}  // namespace lum::testing
