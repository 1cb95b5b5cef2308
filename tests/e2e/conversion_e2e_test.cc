// The real binary in tmux during a conversion: SIGINT, SIGTERM and SIGHUP in
// each pass of the import and in the export leave the files as Esc there
// does and end with 128 + the signal on a restored terminal; a second
// import in a folder where one is under way is refused.
//
// A signal must land inside the pass: the test watches the program's open
// files (/proc), stops the program (SIGSTOP) as soon as the pass's output is
// open, checks from the read or write position that the pass has far to
// go, and only then sends the signal and lets the program go on.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "export/export_fixtures.h"
#include "platform/file_system.h"
#include "support/command_output.h"
#include "support/temporary_folder.h"
#include "support/tmux_session.h"

namespace lum::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kIndividuals = 100000;
constexpr long long kBufferSize = 64 * 1024;  // what a pass reads or writes ahead

// A GEDCOM file of kIndividuals with names and births, and a family for
// every two of them.
std::string big_gedcom() {
  std::string text = "0 HEAD\r\n";
  for (int i = 1; i <= kIndividuals; ++i) {
    std::string n = std::to_string(i);
    text += "0 @I" + n + "@ INDI\r\n1 NAME Person" + n + " /Family" + std::to_string(i / 2) +
            "/\r\n1 BIRT\r\n2 DATE 1 JAN 1850\r\n2 PLAC Springfield\r\n1 FAMS @F" + std::to_string((i + 1) / 2) +
            "@\r\n";
  }
  for (int f = 1; f <= kIndividuals / 2; ++f) {
    text += "0 @F" + std::to_string(f) + "@ FAM\r\n1 HUSB @I" + std::to_string(2 * f - 1) + "@\r\n1 WIFE @I" +
            std::to_string(2 * f) + "@\r\n1 MARR\r\n2 DATE 1875\r\n";
  }
  return text + "0 TRLR\r\n";
}

constexpr int kRecords = 200000;
// Each birth record becomes at least this many bytes of GEDCOM.
constexpr long long kLeastBytesPerRecord = 40;

void write_big_data_file(const fs::path& path) {
  Record header;
  header.set(header_field::kRecordCount, std::to_string(kRecords));
  header.set(header_field::kReserved, "0");
  header.set(header_field::kTitle, kCompleteTitle);
  Record birth =
      event_record({.name = "Smith, John", .sex = "M", .type = "BIRTH", .date = "12 MAR 1850", .place = "Ashford"});
  std::ofstream out(path, std::ios::binary);
  out.write(header.data(), kRecordLength);
  for (int i = 0; i < kRecords; ++i) out.write(birth.data(), kRecordLength);
}

struct OpenFile {
  std::string name;  // the file's name in its folder
  int access = 0;    // O_RDONLY, O_WRONLY or O_RDWR
  long long position = 0;
};

std::vector<OpenFile> open_files(int pid) {
  std::vector<OpenFile> files;
  std::error_code error;
  fs::path fds = fs::path("/proc") / std::to_string(pid) / "fd";
  for (const fs::directory_entry& entry : fs::directory_iterator(fds, error)) {
    std::error_code link_error;
    fs::path target = fs::read_symlink(entry.path(), link_error);
    if (link_error) continue;
    OpenFile file;
    file.name = target.filename().string();
    std::ifstream info(fs::path("/proc") / std::to_string(pid) / "fdinfo" / entry.path().filename());
    std::string key;
    while (info >> key) {
      if (key == "pos:") info >> file.position;
      if (key == "flags:") {
        std::string octal;
        info >> octal;
        file.access = static_cast<int>(std::stol(octal, nullptr, 8) & O_ACCMODE);
      }
    }
    files.push_back(file);
  }
  return files;
}

// The file of that name, or the temporary file it is written to until it
// takes the name: unnamed where the system has such files (the only one a
// menu's run holds open with that access), else hidden.
std::optional<OpenFile> find_open(const std::vector<OpenFile>& files, const std::string& name, int access) {
  std::string temporary(1, '.');  // appended: GCC 12 at -O3 misjudges "literal" + std::string
  temporary.append(name).append(".lumtmp-");
  const bool staged = !name.ends_with(".TMP") && name != "big.ged";
  for (const OpenFile& f : files) {
    if ((f.name == name || f.name.rfind(temporary, 0) == 0 || (staged && is_unnamed_file_name(f.name))) &&
        f.access == access) {
      return f;
    }
  }
  return std::nullopt;
}

// A folder's entries by name. On Linux a conversion locks the folder itself
// and leaves no lock file; elsewhere the folder's lock file stays, and is
// left out here.
std::vector<std::string> entries_of(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
#if !defined(__linux__)
    if (name == kLockFileName) continue;
#endif
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The process's state letter from /proc ('T' once stopped).
char process_state(int pid) {
  std::ifstream in(fs::path("/proc") / std::to_string(pid) / "stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t after_name = stat.rfind(')');
  return after_name != std::string::npos && after_name + 2 < stat.size() ? stat[after_name + 2] : '?';
}

struct Moment {
  const char* what;
  bool exporting;
  const char* marker;  // the file the pass has open, with its access
  int marker_access;
  const char* before;             // the file the pass before has open for writing, if any
  std::vector<std::string> left;  // what Esc there leaves besides the inputs
};

const Moment kMoments[] = {
    {"pass 1", false, "NAME.TMP", O_WRONLY, nullptr, {}},
    {"pass 2", false, "FAM.TMP", O_WRONLY, "NAME.TMP", {"NAME.TMP"}},
    {"pass 3", false, "out.DAT", O_RDWR, "FAM.TMP", {"FAM.TMP", "NAME.TMP"}},
    {"export", true, "out.GED", O_WRONLY, nullptr, {}},
};

class ConversionE2e : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!TmuxSession::available()) return;
    inputs_ = new TemporaryFolder("lumsignals");
    std::ofstream(inputs_->path() / "big.ged", std::ios::binary) << big_gedcom();
    write_big_data_file(inputs_->path() / "big.DAT");
  }
  static void TearDownTestSuite() {
    delete inputs_;
    inputs_ = nullptr;
  }
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << missing_program_message("tmux", "tmux");
  }

  static fs::path folder() { return inputs_->path(); }

  static std::vector<std::string> files_in_folder() { return entries_of(folder()); }

  static void type_name(TmuxSession& tmux, const std::string& prompt, const std::string& name) {
    ASSERT_TRUE(tmux.enter_name(prompt, name)) << prompt << name;
  }

  static void start(TmuxSession& tmux, bool exporting, const std::string& input, const std::string& output) {
    ASSERT_TRUE(tmux.wait_for_text("Press any key to continue"));
    tmux.send_text("x");
    ASSERT_TRUE(tmux.wait_for_text_at(14, 20, "Please enter selection:"));
    if (exporting) {
      tmux.send_text("2");
      type_name(tmux, "Enter LUM Data file name: ", input);
      type_name(tmux, "Enter name for GEDCOM file: ", output);
    } else {
      tmux.send_text("1");
      type_name(tmux, "Enter GEDCOM file name: ", input);
      type_name(tmux, "Enter name for LUM Data file: ", output);
    }
  }

  static bool stopped(int pid, std::chrono::steady_clock::time_point deadline) {
    kill(pid, SIGSTOP);
    while (process_state(pid) != 'T') {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(100us);
    }
    return true;
  }

  // Stops the program once the moment's file is open and the pass has far
  // to go: true with the program stopped. From the pass before on, the
  // program goes on in small steps, stopped between them and looked at
  // while it stands, so that however busy the machine, it cannot run far
  // past the moment unseen: the test waits for states, not for a time.
  static bool stop_inside(int pid, const Moment& moment) {
    const long long gedcom_size = static_cast<long long>(fs::file_size(folder() / "big.ged"));
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // The output under its name: the conversion is done, the moment missed.
    const auto done = [&] { return fs::exists(folder() / (moment.exporting ? "out.GED" : "out.DAT")); };
    if (moment.before != nullptr) {
      while (std::chrono::steady_clock::now() < deadline) {
        std::vector<OpenFile> files = open_files(pid);
        if (find_open(files, moment.before, O_WRONLY) || find_open(files, moment.marker, moment.marker_access)) break;
        if (done()) return false;
        std::this_thread::sleep_for(100us);
      }
    }
    while (stopped(pid, deadline)) {
      std::vector<OpenFile> files = open_files(pid);
      if (std::optional<OpenFile> marker = find_open(files, moment.marker, moment.marker_access)) {
        // Bytes still unread (or unwritten): the pass polls again.
        if (moment.exporting) {
          if (marker->position < kRecords * kLeastBytesPerRecord - 2 * kBufferSize) return true;
        } else if (std::optional<OpenFile> input = find_open(files, "big.ged", O_RDONLY)) {
          if (input->position < gedcom_size) return true;
        }
        break;
      }
      if (done()) break;
      kill(pid, SIGCONT);
      std::this_thread::sleep_for(200us);
    }
    kill(pid, SIGCONT);
    return false;
  }

  static TemporaryFolder* inputs_;
};

TemporaryFolder* ConversionE2e::inputs_ = nullptr;

TEST_F(ConversionE2e, EachSignalInEachPassLeavesTheFilesAsEscAndEndsWithItsStatus) {
  const std::vector<std::string> inputs = files_in_folder();
  const auto data_size = fs::file_size(folder() / "big.DAT");
  for (const Moment& moment : kMoments) {
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
      const std::string what = std::string(moment.what) + ", signal " + std::to_string(signal_number);
      // A machine too busy to see the pass under way is given another run:
      // that one is then killed, and what it left removed.
      std::unique_ptr<TmuxSession> running;
      std::optional<int> pid;
      for (int attempt = 0; attempt < 5 && !running; ++attempt) {
        auto tmux = std::make_unique<TmuxSession>(LUM_BINARY, folder());
        start(*tmux, moment.exporting, "big", "out");
        pid = tmux->program_pid();
        ASSERT_TRUE(pid) << what;
        if (stop_inside(*pid, moment)) {
          running = std::move(tmux);
        } else {
          kill(*pid, SIGKILL);
          tmux->wait_for_exit(30000ms);
          for (const std::string& name : files_in_folder()) {
            if (std::find(inputs.begin(), inputs.end(), name) == inputs.end()) fs::remove(folder() / name);
          }
        }
      }
      ASSERT_TRUE(running) << what << ": the pass was not caught under way in five runs";
      TmuxSession& tmux = *running;
      kill(*pid, signal_number);
      kill(*pid, SIGCONT);
      EXPECT_EQ(tmux.wait_for_exit(30000ms), 128 + signal_number) << what;
      EXPECT_TRUE(tmux.wait_for_alternate_screen(false)) << what;

      std::vector<std::string> expected = inputs;
      expected.insert(expected.end(), moment.left.begin(), moment.left.end());
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(files_in_folder(), expected) << what;
      EXPECT_EQ(fs::file_size(folder() / "big.DAT"), data_size) << what;
      for (const std::string& name : moment.left) fs::remove(folder() / name);
    }
  }
}

TEST_F(ConversionE2e, ASecondImportInTheSameFolderIsRefusedAndTheFirstGoesOn) {
  TemporaryFolder work("lumlock");
  fs::copy_file(fs::path(LUM_SOURCE_DIR) / "examples" / "family.ged", work.path() / "family.ged");
  // The first import holds the folder at a message: its data file's folder
  // is missing, and the lock was taken before the trial creation.
  auto first = std::make_unique<TmuxSession>(LUM_BINARY, work.path());
  start(*first, false, "family", "nowhere\\first");
  ASSERT_TRUE(first->wait_for_text_at(7, 25, "No such file or directory found"));

  TmuxSession second(LUM_BINARY, work.path());
  start(second, false, "family", "second");
  ASSERT_TRUE(second.wait_for_text_at(11, 7, "Another conversion is running in this folder, please wait for it."));
  ASSERT_TRUE(second.wait_for_text_at(12, 27, "Press any key to continue"));
  EXPECT_FALSE(second.screen().contains("Finding Individual Names"));
  EXPECT_EQ(entries_of(work.path()), std::vector<std::string>{"family.ged"});
  second.send_text("x");
  ASSERT_TRUE(second.wait_for_text_at(14, 20, "Please enter selection:"));

  // The first goes on untouched to its end, and then the folder is free.
  first->send_text("x");
  type_name(*first, "Enter name for LUM Data file: ", "first");
  ASSERT_TRUE(first->wait_for_text_at(12, 29, "Successful Completion"));
  EXPECT_TRUE(fs::exists(work.path() / "first.DAT"));
  second.send_text("1");
  type_name(second, "Enter GEDCOM file name: ", "family");
  type_name(second, "Enter name for LUM Data file: ", "second");
  ASSERT_TRUE(second.wait_for_text_at(12, 29, "Successful Completion"));
  EXPECT_EQ(fs::file_size(work.path() / "second.DAT"), fs::file_size(work.path() / "first.DAT"));
}

// The files cannot be written while a message waits: the program runs with
// no room for any file byte (RLIMIT_FSIZE 0, SIGXFSZ ignored), so that
// NAME.TMP's buffered lines fail when the message's key wait flushes them.
TEST_F(ConversionE2e, AFlushFailingWhileAMessageWaitsKeepsTheMessageAndTheProgram) {
  TemporaryFolder work("lumflush");
  // Without its trailer, pass 1 ends in error 62 with NAME.TMP unflushed.
  std::ifstream in(fs::path(LUM_SOURCE_DIR) / "examples" / "family.ged", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t trailer = text.rfind("0 TRLR");
  ASSERT_NE(trailer, std::string::npos);
  std::ofstream(work.path() / "family.ged", std::ios::binary) << text.substr(0, trailer);
  const fs::path wrapper = work.path() / "no-room.sh";
  std::ofstream(wrapper) << "#!/bin/sh\ntrap '' XFSZ\nulimit -f 0\nexec '" LUM_BINARY "'\n";
  fs::permissions(wrapper, fs::perms::owner_all);

  TmuxSession tmux(wrapper.string(), work.path());
  start(tmux, false, "family", "out");
  ASSERT_TRUE(tmux.wait_for_text_at(18, 20, "Unrecoverable error # 82  on line  101"));
  PaneScreen screen = tmux.screen();
  EXPECT_EQ(screen.text(15, 20, 38), "Unrecoverable error # 62  on line  306");
  EXPECT_EQ(screen.text(16, 27, 25), "Press any key to continue");
  tmux.send_text("x");
  ASSERT_TRUE(tmux.wait_for_text_at(14, 20, "Please enter selection:"));
  tmux.send_text("0");
  EXPECT_EQ(tmux.wait_for_exit(), 0);
}

// The window closed (SIGHUP) while "The file is too large ... Press any key"
// waits: the program cleans up as the key would, the partial files deleted
// and no temporary file left, then ends with 129.
TEST_F(ConversionE2e, AHangUpAtTheDiskFullMessageCleansUpAsTheKeyWould) {
  TemporaryFolder work("lumhangup");
  fs::copy_file(fs::path(LUM_SOURCE_DIR) / "examples" / "family.ged", work.path() / "family.ged");
  const fs::path wrapper = work.path() / "small-files.sh";
  // Room for the index files, not for the data file.
  std::ofstream(wrapper) << "#!/bin/sh\ntrap '' XFSZ\nulimit -f 2\nexec '" LUM_BINARY "'\n";
  fs::permissions(wrapper, fs::perms::owner_all);

  TmuxSession tmux(wrapper.string(), work.path());
  start(tmux, false, "family", "out");
  ASSERT_TRUE(tmux.wait_for_text_at(12, 27, "Press any key to continue"));
  EXPECT_TRUE(tmux.screen().contains("The file is too large"));
  ASSERT_TRUE(tmux.signal_program(SIGHUP));
  EXPECT_EQ(tmux.wait_for_exit(), 128 + SIGHUP);
  EXPECT_EQ(entries_of(work.path()), (std::vector<std::string>{"family.ged", "small-files.sh"}));
}

}  // namespace
}  // namespace lum::testing
