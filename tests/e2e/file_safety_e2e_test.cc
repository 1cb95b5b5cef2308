// The real program in a real terminal, in a folder where someone has planted
// links, FIFOs, devices and sockets: no output is written through a link,
// no input is lost when an output's name links to it, a file that is
// replaced survives as its backup, and an input that is not a regular file
// is refused at once. Each table runs in one session, row after row.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "export/export_fixtures.h"
#include "platform/file_system.h"
#include "support/command_output.h"
#include "support/temporary_folder.h"
#include "support/tmux_session.h"

namespace lum::testing {
namespace {

namespace fs = std::filesystem;

// An answer that must come at once; a program that waits in open() or
// read() shows nothing within it.
constexpr TmuxSession::Duration kAtOnce{5000};

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

fs::file_type type_of(const fs::path& path) { return fs::symlink_status(path).type(); }

class FileSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << missing_program_message("tmux", "tmux");
    temporary_ = std::make_unique<TemporaryFolder>("lumsafe");
    work_ = temporary_->path() / "work";
    outside_ = temporary_->path() / "outside";
    fs::create_directories(work_);
    fs::create_directories(outside_);
    put(victim(), kVictim);
    fs::copy_file(fs::path(LUM_SOURCE_DIR) / "examples" / "family.ged", work_ / "family.ged");
    gedcom_ = slurp(work_ / "family.ged");
    data_ =
        data_file_bytes(" 2", {{.name = "Smith, John", .sex = "M", .type = "BIRTH", .date = "1850"},
                               {.name = "Smith, John", .sex = "M", .type = "MARRIAGE", .relatives = "S-Jones, Mary"}});
    put(work_ / "family.DAT", data_);
    tmux_ = std::make_unique<TmuxSession>(LUM_BINARY, work_);
    ASSERT_TRUE(tmux_->wait_for_text("Press any key to continue"));
    tmux_->send_text("x");
    ASSERT_TRUE(at_menu());
  }
  void TearDown() override { tmux_.reset(); }

  fs::path victim() const { return outside_ / "notes.txt"; }
  bool at_menu() { return tmux_->wait_for_text_at(14, 20, "Please enter selection:"); }

  void type_name(const std::string& prompt, const std::string& name) {
    ASSERT_TRUE(tmux_->enter_name(prompt, name)) << prompt << name;
  }

  // Menu choice 1 or 2 with both names; the screen it ends on is waited for
  // by the caller.
  void start_import(const std::string& gedcom, const std::string& data) {
    tmux_->send_text("1");
    type_name("Enter GEDCOM file name: ", gedcom);
    type_name("Enter name for LUM Data file: ", data);
  }
  void start_export(const std::string& data, const std::string& gedcom) {
    tmux_->send_text("2");
    type_name("Enter LUM Data file name: ", data);
    type_name("Enter name for GEDCOM file: ", gedcom);
  }

  // The end of a conversion: its last screen, a key, the menu.
  ::testing::AssertionResult ends_with(const std::string& text, int row, int column,
                                       TmuxSession::Duration timeout = TmuxSession::kTimeout) {
    if (!tmux_->wait_for_text_at(row, column, text, timeout)) {
      return ::testing::AssertionFailure() << "not shown: " << text << "\n" << screen_text();
    }
    tmux_->send_text("x");
    if (!at_menu()) return ::testing::AssertionFailure() << "no menu after " << text;
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult completes() { return ends_with("Successful Completion", 12, 29); }

  std::string screen_text() const {
    PaneScreen screen = tmux_->screen();
    std::string all;
    for (int r = 1; r <= screen.rows(); ++r) all += screen.row_text(r) + "\n";
    return all;
  }

  const std::string kVictim = "another user's notes\nnot to be touched\n";
  std::unique_ptr<TemporaryFolder> temporary_;
  fs::path work_;
  fs::path outside_;
  std::string gedcom_;
  std::string data_;
  std::unique_ptr<TmuxSession> tmux_;
};

// A link planted at each output's name, and an output name that is a link
// (symbolic or hard) to the conversion's own input. The link is never
// written through: the file it leads to keeps every byte, a regular file
// takes the name, and where a file of the user's would be replaced the link
// itself is moved to name~.
TEST_F(FileSafety, NoOutputIsWrittenThroughALinkAndNoInputIsLost) {
  struct Case {
    std::string what;
    std::function<void()> plant;
    std::function<void()> convert;  // runs the conversion up to the menu
    fs::path output;
    fs::path kept;  // the file the link leads to, unchanged
    std::string kept_bytes;
    bool backup;  // the link is kept as output~; else the output is gone at the end or refused
  };
  auto import_family = [this] {
    start_import("family", "out");
    EXPECT_TRUE(completes());
  };
  const Case cases[] = {
      {"NAME.TMP linked outside", [&] { fs::create_symlink(victim(), work_ / "NAME.TMP"); }, import_family,
       work_ / "NAME.TMP", victim(), kVictim, false},
      {"FAM.TMP linked outside", [&] { fs::create_symlink(victim(), work_ / "FAM.TMP"); }, import_family,
       work_ / "FAM.TMP", victim(), kVictim, false},
      {"the data file linked outside", [&] { fs::create_symlink(victim(), work_ / "out.DAT"); }, import_family,
       work_ / "out.DAT", victim(), kVictim, true},
      {"the GEDCOM file linked outside", [&] { fs::create_symlink(victim(), work_ / "out.GED"); },
       [&] {
         start_export("family", "out");
         EXPECT_TRUE(completes());
       },
       work_ / "out.GED", victim(), kVictim, true},
      // An output that is its own input is refused before anything is made.
      {"the data file a link to the GEDCOM input", [&] { fs::create_symlink("family.ged", work_ / "in.DAT"); },
       [&] {
         start_import("family", "in");
         EXPECT_TRUE(ends_with("Unrecoverable error # 81  on line  301", 15, 20));
       },
       work_ / "in.DAT", work_ / "family.ged", gedcom_, false},
      {"the data file a hard link to the GEDCOM input",
       [&] { fs::create_hard_link(work_ / "family.ged", work_ / "hard.DAT"); },
       [&] {
         start_import("family", "hard");
         EXPECT_TRUE(ends_with("Unrecoverable error # 81  on line  301", 15, 20));
       },
       work_ / "hard.DAT", work_ / "family.ged", gedcom_, false},
      {"the GEDCOM file a link to the data file input", [&] { fs::create_symlink("family.DAT", work_ / "in.GED"); },
       [&] {
         start_export("family", "in");
         EXPECT_TRUE(ends_with("Unrecoverable error # 81  on line  603", 15, 20));
       },
       work_ / "in.GED", work_ / "family.DAT", data_, false},
      {"the GEDCOM file a hard link to the data file input",
       [&] { fs::create_hard_link(work_ / "family.DAT", work_ / "hard.GED"); },
       [&] {
         start_export("family", "hard");
         EXPECT_TRUE(ends_with("Unrecoverable error # 81  on line  603", 15, 20));
       },
       work_ / "hard.GED", work_ / "family.DAT", data_, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.plant();
    const fs::file_type link_type = type_of(c.output);
    c.convert();
    EXPECT_EQ(slurp(c.kept), c.kept_bytes);
    EXPECT_EQ(slurp(victim()), kVictim);
    if (c.backup) {
      EXPECT_EQ(type_of(c.output), fs::file_type::regular);
      EXPECT_FALSE(fs::equivalent(c.output, c.kept));
      EXPECT_EQ(type_of(fs::path(c.output.string() + "~")), link_type);
      EXPECT_TRUE(fs::equivalent(fs::path(c.output.string() + "~"), c.kept));
    } else if (c.output.parent_path() == work_ && c.kept == victim()) {
      // The index file was made anew and deleted at the end, the link with it.
      EXPECT_EQ(type_of(c.output), fs::file_type::not_found);
    } else {
      // Refused: the link stays as it was, and nothing took a name.
      EXPECT_EQ(type_of(c.output), link_type);
      EXPECT_TRUE(fs::equivalent(c.output, c.kept));
      EXPECT_FALSE(fs::exists(fs::path(c.output.string() + "~")));
      EXPECT_EQ(leftover_temporary_files(work_), std::vector<std::string>{});
    }
    fs::remove(work_ / "out.DAT");
    fs::remove(work_ / "out.DAT~");
  }
  // The conversions wrote what they write where no link is in the way.
  start_import("family", "clean");
  ASSERT_TRUE(completes());
  EXPECT_EQ(slurp(work_ / "clean.DAT").size(), 19 * kRecordLength);
  EXPECT_EQ(slurp(work_ / "out.GED~"), kVictim);  // the link's target, read through the backup
}

// An existing data file and GEDCOM file are renamed to name~ before the
// conversion writes its own, an older backup of that name replaced.
TEST_F(FileSafety, AnExistingOutputIsKeptAsItsBackup) {
  const std::string old_data(4 * kRecordLength, 'd');
  const std::string old_gedcom = "0 HEAD\r\n1 NOTE the user's own\r\n0 TRLR\r\n";
  put(work_ / "out.DAT", old_data);
  put(work_ / "out.DAT~", "older");
  put(work_ / "out.GED", old_gedcom);
  start_import("family", "out");
  ASSERT_TRUE(completes());
  start_export("family", "out");
  ASSERT_TRUE(completes());
  EXPECT_EQ(slurp(work_ / "out.DAT~"), old_data);
  EXPECT_EQ(slurp(work_ / "out.GED~"), old_gedcom);
  EXPECT_EQ(slurp(work_ / "out.DAT").size(), 19 * kRecordLength);
  EXPECT_NE(slurp(work_ / "out.GED").find("0 @I1@ INDI\r\n"), std::string::npos);
  EXPECT_EQ(slurp(work_ / "family.DAT"), data_);
}

// A FIFO (nobody writes to it), a device that never ends, a folder and a
// socket, each as the import's GEDCOM file and as the export's data file:
// refused with error 75 at once, and the program goes on.
TEST_F(FileSafety, AnInputThatIsNoRegularFileIsRefusedAtOnce) {
  std::vector<int> sockets;
  struct Case {
    std::string what;
    std::function<void(const fs::path&)> plant;
  };
  const Case cases[] = {
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
      {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
      {"a socket",
       [&sockets](const fs::path& p) {
         const int socket_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockets.push_back(socket_fd);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         ASSERT_LT(p.string().size(), sizeof address.sun_path);
         std::strcpy(address.sun_path, p.c_str());
         ASSERT_EQ(::bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
       }},
  };
  // After each row, and when a row fails: a program that waits in open() on
  // the FIFO is let go (a writer that comes and goes gives it the end of the
  // stream), so that the session's end can end it.
  auto release = [&] {
    for (int socket_fd : sockets) ::close(socket_fd);
    sockets.clear();
    for (const char* name : {"odd.ged", "odd.DAT"}) {
      const int writer = ::open((work_ / name).c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
      std::error_code ignored;
      fs::remove(work_ / name, ignored);
    }
  };
  struct AtExit {
    std::function<void()> run;
    ~AtExit() { run(); }
  } at_exit{release};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.plant(work_ / "odd.ged");
    c.plant(work_ / "odd.DAT");
    tmux_->send_text("1");
    type_name("Enter GEDCOM file name: ", "odd");
    // A program that reads on (from /dev/zero) is ended by the session's end
    // at once rather than after the rows that follow.
    ASSERT_TRUE(ends_with("Unrecoverable error # 75  on line  300", 15, 20, kAtOnce));
    tmux_->send_text("2");
    type_name("Enter LUM Data file name: ", "odd");
    ASSERT_TRUE(ends_with("Unrecoverable error # 75  on line  600", 15, 20, kAtOnce));
    release();
  }
  // Nothing was created on the way.
  EXPECT_FALSE(fs::exists(work_ / "NAME.TMP"));
  EXPECT_FALSE(fs::exists(work_ / "odd.DAT~"));
}

}  // namespace
}  // namespace lum::testing
