// Whole journeys of a user in a real terminal (tmux at 80 x 25): import the
// example, export it, import the export again, with the mistakes people make
// on the way. Each step waits for what the screen is to show.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "datafile/record.h"
#include "support/command_output.h"
#include "support/data_file_bytes.h"
#include "support/temporary_folder.h"
#include "support/tmux_session.h"

namespace lum::testing {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps every CR LF as it stands, so sizes and offsets can be compared to the byte. A
// file that cannot be opened gives "" and no error, which then fails the caller's comparison with
// the expected content.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The search goes on one character after the start of the last match, so overlapping matches count
// too: "aa" in "aaa" gives 2. The texts counted here cannot overlap themselves.
std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// What an independent GEDCOM reader (Debian's libgedcom-perl) finds in a
// file, or "" where that reader is not installed.
std::string read_with_gedcom_reader(const fs::path& file) {
  // Loading the module with an empty program fails both when perl is absent and when the module
  // is, so one status covers both cases.
  if (std::system("perl -MGedcom -e 1 >/dev/null 2>&1") != 0) return "";
  // LUM_SOURCE_DIR must be a string literal, since it is joined to its neighbours at compile time.
  // The single quotes keep a blank in either path from splitting it in the shell.
  std::string command = "perl '" LUM_SOURCE_DIR "/tests/e2e/count_gedcom.pl' '" + file.string() + "' 2>/dev/null";
  std::string out;
  // A pipe that cannot be opened leaves the result empty, which the caller takes the same way as a
  // reader that is not installed.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

class Journeys : public ::testing::Test {
 protected:
  // A skip or a failed ASSERT here keeps the test's body from running, so a body can rely on the
  // program waiting at the main menu. TearDown still runs after a skip, when tmux_ is null, and
  // resetting a null pointer does nothing.
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << missing_program_message("tmux", "tmux");
    temporary_ = std::make_unique<TemporaryFolder>("lumjourney");
    folder_ = temporary_->path();
    // The folder has to be there first, because copy_file does not create the parents of its
    // target.
    fs::create_directories(folder_ / "examples");
    fs::copy_file(fs::path(LUM_SOURCE_DIR) / "examples" / "family.ged", folder_ / "examples" / "family.ged");
    tmux_ = std::make_unique<TmuxSession>(LUM_BINARY, folder_);
    ASSERT_TRUE(tmux_->wait_for_text("Press any key to continue"));
    tmux_->send_text("x");
    ASSERT_TRUE(at_menu());
  }
  void TearDown() override { tmux_.reset(); }

  // Returns the result rather than asserting, so that the ASSERT stands in the test itself and
  // ends it. Rows and columns count from 1.
  bool at_menu() { return tmux_->wait_for_text_at(14, 20, "Please enter selection:"); }

  // Types a name into the field that the prompt has just offered.
  void type_name(const std::string& prompt, const std::string& name) {
    // A failed ASSERT leaves this helper, not the test that called it. The test goes on and will
    // usually fail again at its next wait.
    ASSERT_TRUE(tmux_->enter_name(prompt, name)) << prompt << name;
  }

  void no_such_file_then_key() {
    ASSERT_TRUE(tmux_->wait_for_text_at(7, 25, "No such file or directory found"));
    tmux_->send_text("x");
    // Waiting for the message's row to be empty makes sure that the key was taken before the next
    // name is typed.
    ASSERT_TRUE(tmux_->wait_for([](const PaneScreen& s) { return s.row_text(7).empty(); }));
  }

  // Must start at the main menu. It ends with the completion screen still up, so the caller can
  // look at the counters and must then send a key to get back to the menu.
  void import(const std::string& gedcom, const std::string& data) {
    tmux_->send_text("1");
    type_name("Enter GEDCOM file name: ", gedcom);
    type_name("Enter name for LUM Data file: ", data);
    ASSERT_TRUE(tmux_->wait_for_text_at(12, 29, "Successful Completion"));
  }

  // Takes the same path as import(): from the menu to the completion screen, where one more key is
  // still owed. Here the LUM data file is the one read and the GEDCOM file the one written.
  void export_to(const std::string& data, const std::string& gedcom) {
    tmux_->send_text("2");
    type_name("Enter LUM Data file name: ", data);
    type_name("Enter name for GEDCOM file: ", gedcom);
    ASSERT_TRUE(tmux_->wait_for_text_at(12, 29, "Successful Completion"));
  }

  // Members are destroyed in reverse order, so tmux_ has to stay declared after the folder that
  // its program runs in.
  std::unique_ptr<TemporaryFolder> temporary_;
  fs::path folder_;
  std::unique_ptr<TmuxSession> tmux_;
};

TEST_F(Journeys, ImportExportAndImportAgainKeepTheEvents) {
  import("examples\\family", "family");
  PaneScreen done = tmux_->screen();
  // The counters stand from column 40 on, each number between blanks.
  EXPECT_EQ(done.row_text(7), "Finding Individual Names" + std::string(15, ' ') + " 7  Names Found");
  EXPECT_EQ(done.row_text(8), "Finding Families" + std::string(23, ' ') + " 2  Families Found");
  EXPECT_EQ(done.row_text(9), "Creating family.DAT file" + std::string(15, ' ') + " 18  of  18  Records Written");
  tmux_->send_text("x");
  ASSERT_TRUE(at_menu());

  std::string first = slurp(folder_ / "family.DAT");
  ASSERT_EQ(first.size(), 256u * 19);
  EXPECT_EQ(first.substr(1, 10), " 18       ");
  EXPECT_FALSE(fs::exists(folder_ / "NAME.TMP"));
  EXPECT_FALSE(fs::exists(folder_ / "FAM.TMP"));

  // The export's file is whole, its trailer written, while the screen
  // says so; the last key changes nothing.
  export_to("family", "FAMILY");
  std::string exported = slurp(folder_ / "FAMILY.GED");
  EXPECT_TRUE(exported.starts_with("0 HEAD\r\n"));
  ASSERT_GE(exported.size(), 8u);
  EXPECT_EQ(exported.substr(exported.size() - 8), "0 TRLR\r\n");
  tmux_->send_text("x");
  ASSERT_TRUE(at_menu());
  EXPECT_EQ(slurp(folder_ / "FAMILY.GED"), exported);
  std::string counted = read_with_gedcom_reader(folder_ / "FAMILY.GED");
  if (counted.empty()) {
    ADD_FAILURE() << "libgedcom-perl is needed to read the export with an independent reader";
  } else {
    EXPECT_EQ(counted, "INDI " + std::to_string(count_of(exported, "@ INDI\r\n")) + " FAM " +
                           std::to_string(count_of(exported, "@ FAM\r\n")) + "\n");
    EXPECT_EQ(count_of(exported, "@ INDI\r\n"), 20u);  // 16 events, two marriages of two persons
  }

  // "FAMILY" + ".ged" finds FAMILY.GED, whatever the case.
  import("FAMILY", "second");
  tmux_->send_text("x");
  ASSERT_TRUE(at_menu());

  std::vector<std::string> a = event_records(first);
  std::vector<std::string> b;
  // The export writes each marriage's two people as individuals without
  // events, which come back as PERSON records of their own.
  std::size_t people_without_events = 0;
  for (const std::string& record : event_records(slurp(folder_ / "second.DAT"))) {
    if (field(record, event_field::kEventType) == "PERSON      ") {
      ++people_without_events;
    } else {
      b.push_back(record);
    }
  }
  EXPECT_EQ(people_without_events, 4u);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(field(a[i], event_field::kEventType), field(b[i], event_field::kEventType)) << i;
    EXPECT_EQ(field(a[i], event_field::kSex), field(b[i], event_field::kSex)) << i;
    EXPECT_EQ(field(a[i], event_field::kName), field(b[i], event_field::kName)) << i;
    EXPECT_EQ(field(a[i], event_field::kEventDate), field(b[i], event_field::kEventDate)) << i;
    EXPECT_EQ(field(a[i], event_field::kEventPlace), field(b[i], event_field::kEventPlace)) << i;
  }
  // Parents travel as note text.
  EXPECT_EQ(field(b[6], event_field::kNote).substr(0, 20), "F-Hartley, William  ");
}

TEST_F(Journeys, AMistypedNameAtEachPromptIsAskedForAgain) {
  tmux_->send_text("1");
  type_name("Enter GEDCOM file name: ", "nosuch");
  no_such_file_then_key();
  type_name("Enter GEDCOM file name: ", "examples\\family");
  type_name("Enter name for LUM Data file: ", "nodir\\family");
  no_such_file_then_key();
  // Row 4 still holds the first answer, so a mistake at the second prompt costs the user that one
  // name alone.
  EXPECT_EQ(tmux_->screen().row_text(4), "Enter GEDCOM file name: examples\\family");  // not asked again
  type_name("Enter name for LUM Data file: ", "family");
  ASSERT_TRUE(tmux_->wait_for_text_at(12, 29, "Successful Completion"));
  tmux_->send_text("x");
  ASSERT_TRUE(at_menu());

  tmux_->send_text("2");
  type_name("Enter LUM Data file name: ", "nosuch");
  no_such_file_then_key();
  // Asking for a data file that does not exist must not create an empty one.
  EXPECT_FALSE(fs::exists(folder_ / "nosuch.DAT"));
  type_name("Enter LUM Data file name: ", "family");
  type_name("Enter name for GEDCOM file: ", "nodir\\out");
  no_such_file_then_key();
  type_name("Enter name for GEDCOM file: ", "out");
  ASSERT_TRUE(tmux_->wait_for_text_at(12, 29, "Successful Completion"));
  tmux_->send_text("x");
  ASSERT_TRUE(at_menu());
  EXPECT_TRUE(fs::exists(folder_ / "out.GED"));
}

TEST_F(Journeys, EscAtAPromptAndDuringAConversionLeavesNoOutput) {
  tmux_->send_text("2");
  ASSERT_TRUE(tmux_->wait_for_text("Enter LUM Data file name: "));
  tmux_->send_text("abc");
  ASSERT_TRUE(tmux_->wait_for_text("Enter LUM Data file name: abc"));
  tmux_->send_key("Escape");
  ASSERT_TRUE(at_menu());

  // A file large enough for the Esc to come while it is being read.
  {
    // The block closes the stream, so the whole file is on disk before the program opens it. With
    // six-digit numbers a person takes 73 bytes, which makes about 29 MB in all.
    std::ofstream big(folder_ / "big.ged", std::ios::binary);
    big << "0 HEAD\r\n";
    for (int i = 1; i <= 400000; ++i) {
      big << "0 @I" << i << "@ INDI\r\n1 NAME Person" << i << " /Name/\r\n1 BIRT\r\n2 DATE 1 JAN 1900\r\n";
    }
    big << "0 TRLR\r\n";
  }
  tmux_->send_text("1");
  type_name("Enter GEDCOM file name: ", "big");
  type_name("Enter name for LUM Data file: ", "big");
  // Esc must arrive once the conversion has begun. Sent earlier, it would test the prompt again,
  // as the first half of this test already does.
  ASSERT_TRUE(tmux_->wait_for_text("Finding Individual Names"));
  tmux_->send_key("Escape");
  ASSERT_TRUE(at_menu());
  EXPECT_FALSE(fs::exists(folder_ / "big.DAT"));
}

TEST_F(Journeys, CursorAndFunctionKeysGoIntoANameAndBackspaceTakesThemOut) {
  tmux_->send_text("1");
  ASSERT_TRUE(tmux_->wait_for_text("Enter GEDCOM file name: "));
  tmux_->send_text("ab");
  tmux_->send_key("F1");  // 0 and 59, shown as a blank and ";"
  ASSERT_TRUE(tmux_->wait_for_text("Enter GEDCOM file name: ab ;"));
  tmux_->send_key("BSpace");
  tmux_->send_key("BSpace");
  // Compares the whole row: looking for the text inside the row would succeed at once, while the "
  // ;" still stands behind it. The one function key put in two characters, so it takes two
  // Backspaces.
  ASSERT_TRUE(tmux_->wait_for([](const PaneScreen& s) { return s.row_text(4) == "Enter GEDCOM file name: ab"; }));
  tmux_->send_key("Escape");
  ASSERT_TRUE(at_menu());
}

}  // namespace
}  // namespace lum::testing
