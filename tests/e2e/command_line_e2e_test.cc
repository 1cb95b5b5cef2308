// The commands of the real binary as a script runs them: no terminal, the
// exit status, standard error and the files left behind; their outputs
// against the menu's; a signal during a command; show's CSV read back.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "support/child_process.h"
#include "support/command_output.h"
#include "support/folder_lock_holder.h"
#include "support/harness.h"
#include "support/real_gedcom_files.h"
#include "support/temporary_folder.h"

namespace lum::testing {
namespace {

namespace fs = std::filesystem;

const std::string kFamilyGedcom = LUM_SOURCE_DIR "/examples/family.ged";
// What the data file of family.ged does not hold, as the line after the summary tells it.
const std::string kFamilyAccount = ": not held: citations 1, records 1; cut to fit: notes 1\n";
const fs::path kRealFiles = real_gedcom_folder();

ChildResult lumconvert(const fs::path& folder, const std::vector<std::string>& arguments,
                       const std::function<void(int)>& while_running = {}) {
  return run_child(LUM_BINARY, arguments, folder.string(), while_running);
}

void write_bytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_bytes(const fs::path& path) { return read_text_file(path.string()); }

// The command line's import keeps NAME.TMP and FAM.TMP in a folder of its
// own under $TMPDIR, gone when the run ends. A test points TMPDIR at a
// folder of its own while this lives, to watch them and to see that nothing
// stays behind.
class WatchedTemporaryFolder {
 public:
  explicit WatchedTemporaryFolder(fs::path folder) : folder_(std::move(folder)), in_(created(folder_)) {}
  const fs::path& path() const { return folder_; }
  // A run's folder holds a file of that name.
  bool holds(const std::string& name) const {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder_, ignored)) {
      if (fs::exists(entry.path() / name, ignored)) return true;
    }
    return false;
  }
  // What is left in it.
  std::vector<std::string> left() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
    return names;
  }
  void empty() const {
    for (const auto& entry : fs::directory_iterator(folder_)) fs::remove_all(entry.path());
  }

 private:
  static const fs::path& created(const fs::path& folder) {
    fs::create_directories(folder);
    return folder;
  }
  fs::path folder_;
  TemporaryFoldersIn in_;
};

// The export's "1 DATE" line is today's date: the rest must be the same.
std::string without_date(const std::string& gedcom_text) {
  return std::regex_replace(gedcom_text, std::regex("\r\n1 DATE [0-9-]+\r\n"), "\r\n1 DATE (today)\r\n");
}

// --- The table of command lines ----------------------------------------------

struct CommandCase {
  std::vector<std::string> arguments;
  int status;
  std::string err;  // exactly; "*" for any non-empty text
  std::vector<std::string> present;
  std::vector<std::string> absent;
  bool with_data_file = false;  // out.DAT from family.ged beside family.ged
};

TEST(CommandLine, TableOfCommandLines) {
  const std::string usage = "lumconvert: try 'lumconvert --help'\n";
  const std::string too_long(300, 'x');  // longer than a file system's names
  const std::vector<CommandCase> cases = {
      // The menu program still wants a terminal.
      {{}, 1, "lumconvert: standard input and output must be a terminal\n", {}, {"NAME.TMP"}},
      {{"import", "family", "out"},
       0,
       "family.ged -> out.DAT: 7 names, 2 families, 18 records\nfamily.ged" + kFamilyAccount,
       {"out.DAT"},
       {"NAME.TMP", "FAM.TMP"}},
      {{"-q", "import", "family", "out"}, 0, "", {"out.DAT"}, {"NAME.TMP", "FAM.TMP"}},
      {{"import", "family.ged", "out.dat"},
       0,
       "family.ged -> out.dat: 7 names, 2 families, 18 records\nfamily.ged" + kFamilyAccount,
       {"out.dat"},
       {"out.dat.DAT", "out.DAT"}},
      {{"export", "out", "back"}, 0, "out.DAT -> back.GED: 18 records\n", {"back.GED", "out.DAT"}, {}, true},
      {{"export", "--quiet", "out.DAT", "back.ged"}, 0, "", {"back.ged"}, {"back.GED"}, true},
      // No name is asked again: the run ends.
      {{"import", "missing", "out"},
       1,
       "lumconvert: missing.ged: cannot open: No such file or directory\n",
       {},
       {"out.DAT", "NAME.TMP"}},
      {{"-q", "import", "missing", "out"},
       1,
       "lumconvert: missing.ged: cannot open: No such file or directory\n",
       {},
       {"out.DAT"}},
      // No search that ignores case, as there is at the prompts.
      {{"import", "FAMILY", "out"},
       1,
       "lumconvert: FAMILY.ged: cannot open: No such file or directory\n",
       {},
       {"out.DAT"}},
      // Each error says why, in the system's words.
      {{"import", "family", "no/such/folder/out"},
       1,
       "lumconvert: no/such/folder/out.DAT: cannot create: No such file or directory\n",
       {},
       {"NAME.TMP"}},
      {{"import", "family", "family.ged/out"},
       1,
       "lumconvert: family.ged/out.DAT: cannot create: Not a directory\n",
       {},
       {"NAME.TMP"}},
      {{"import", "folder", "out"},
       1,
       "lumconvert: folder.ged: cannot open: not a regular file; Unrecoverable error # 75 on line 300\n",
       {},
       {"out.DAT"}},
      {{"export", "missing", "back"},
       1,
       "lumconvert: missing.DAT: cannot open: No such file or directory\n",
       {},
       {"back.GED"}},
      {{"export", "out", "no/folder/back"},
       1,
       "lumconvert: no/folder/back.GED: cannot create: No such file or directory\n",
       {"out.DAT"},
       {},
       true},
      {{"export", "out", "family.ged/back"},
       1,
       "lumconvert: family.ged/back.GED: cannot create: Not a directory\n",
       {"out.DAT"},
       {},
       true},
      {{"import", too_long, "out"},
       1,
       "lumconvert: " + too_long + ".ged: cannot open: File name too long\n",
       {},
       {"out.DAT"}},
      {{"import", "family", too_long},
       1,
       "lumconvert: " + too_long + ".DAT: cannot create: File name too long; Unrecoverable error # 64 on line 301\n",
       {},
       {"NAME.TMP"}},
      {{"export", "out", too_long},
       1,
       "lumconvert: " + too_long + ".GED: cannot create: File name too long\n",
       {"out.DAT"},
       {},
       true},
      {{"export", "out", too_long + "/back"},
       1,
       "lumconvert: " + too_long + "/back.GED: cannot create: File name too long\n",
       {"out.DAT"},
       {},
       true},
      {{"show", "missing"}, 1, "lumconvert: missing.DAT: cannot open: No such file or directory\n", {}, {}},
      // A name that a file stands under is that file; the extension is added
      // only where none does.
      {{"import", "plain", "out"},
       0,
       "plain -> out.DAT: 7 names, 2 families, 18 records\nplain" + kFamilyAccount,
       {"out.DAT"},
       {}},
      {{"show", "plain"},
       1,
       "lumconvert: plain: not a family data file: its first record does not begin with a blank and a record count\n",
       {},
       {}},
      {{"show", "-"}, 2, "lumconvert: '-' stands only for a GEDCOM file\n" + usage, {}, {}},
      {{"import", "family", "-"}, 2, "lumconvert: '-' stands only for a GEDCOM file\n" + usage, {}, {"-"}},
      {{"--help"}, 0, "", {}, {}},
      {{"--version"}, 0, "", {}, {}},
      {{"frob", "a", "b"}, 2, "lumconvert: unknown command 'frob'\n" + usage, {}, {}},
      {{"import", "-x", "family", "out"}, 2, "lumconvert: unknown option '-x'\n" + usage, {}, {"out.DAT"}},
      {{"import", "family"}, 2, "lumconvert: 'import' takes two file names, 1 given\n" + usage, {}, {"family.DAT"}},
      {{"export", "a", "b", "c"}, 2, "lumconvert: 'export' takes two file names, 3 given\n" + usage, {}, {}},
      {{"show"}, 2, "lumconvert: 'show' takes one file name, 0 given\n" + usage, {}, {}},
  };
  TemporaryFolder data_folder("lumconvert-cli");
  ASSERT_EQ(lumconvert(data_folder.path(), {"import", kFamilyGedcom, "out"}).status, 0);
  const std::string family_data = read_bytes(data_folder.path() / "out.DAT");

  for (const CommandCase& c : cases) {
    std::string shown;
    for (const std::string& a : c.arguments) shown += " " + a;
    TemporaryFolder folder("lumconvert-cli");
    write_bytes(folder.path() / "family.ged", read_bytes(kFamilyGedcom));
    fs::create_directory(folder.path() / "folder.ged");
    write_bytes(folder.path() / "plain", read_bytes(kFamilyGedcom));
    if (c.with_data_file) write_bytes(folder.path() / "out.DAT", family_data);
    ChildResult r = lumconvert(folder.path(), c.arguments);
    EXPECT_EQ(r.status, c.status) << shown << "\n" << r.err;
    if (c.err == "*") {
      EXPECT_FALSE(r.err.empty()) << shown;
    } else {
      EXPECT_EQ(r.err, c.err) << shown;
    }
    const bool prints = c.arguments.size() == 1 && c.status == 0;  // --help, --version
    EXPECT_EQ(r.out.empty(), !prints) << shown;
    for (const std::string& name : c.present) EXPECT_TRUE(fs::exists(folder.path() / name)) << shown << ": " << name;
    for (const std::string& name : c.absent) EXPECT_FALSE(fs::exists(folder.path() / name)) << shown << ": " << name;
  }
}

TEST(CommandLine, HelpAndVersionOnStandardOutput) {
  TemporaryFolder folder("lumconvert-cli");
  ChildResult help = lumconvert(folder.path(), {"--help"});
  EXPECT_EQ(help.out.rfind("Usage: lumconvert", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("Exit status"), std::string::npos);
  EXPECT_NE(help.out.find("\nReport problems to "), std::string::npos) << help.out;
  const std::string version = lumconvert(folder.path(), {"--version"}).out;
  EXPECT_NE(version.find("\nCopyright (c) "), std::string::npos) << version;
  EXPECT_NE(version.find("\nLicence: MIT; "), std::string::npos) << version;
}

// The version is CMakeLists.txt's number; a build from a checkout that is not
// the release's tag adds its commit. The build may be of an earlier commit
// than the checkout's now (a commit made since): one of its history.
TEST(CommandLine, TheVersionIsTheProjectsNumberAndACommitBetweenReleases) {
  TemporaryFolder folder("lumconvert-cli");
  std::string first_line = lumconvert(folder.path(), {"--version"}).out;
  first_line.erase(first_line.find('\n'));
  std::smatch project;
  const std::string cmake = read_text_file(LUM_SOURCE_DIR "/CMakeLists.txt");
  ASSERT_TRUE(std::regex_search(cmake, project, std::regex(R"(project\(lumconvert VERSION ([0-9.]+))")));
  const std::string number = project[1];
  std::smatch version;
  ASSERT_TRUE(std::regex_match(first_line, version,
                               std::regex("lumconvert " + std::regex_replace(number, std::regex("\\."), "\\.") +
                                          "(\\+([0-9a-f]{7,}|unknown))?")))
      << first_line;
  const std::string git = "git -C " + shell_quoted(LUM_SOURCE_DIR) + " ";
  if (!program_available("git")) GTEST_SKIP() << missing_program_message("git", "git");
  if (run_command(git + "rev-parse --show-toplevel 2>/dev/null").status != 0) {
    GTEST_SKIP() << "the sources are not a git checkout, so the commit a build names is not known here";
  }
  const std::string built = version[2].matched ? version[2].str() : "v" + number;
  EXPECT_EQ(run_command(git + "merge-base --is-ancestor " + built + " HEAD 2>&1").status, 0)
      << built << " is no commit of the checkout's history";
  const bool tagged =
      run_command(git + "describe --exact-match --match v" + number + " " + built + " >/dev/null 2>&1").status == 0;
  EXPECT_EQ(tagged, !version[2].matched) << first_line
                                         << ": a release says its number alone, any other build its commit";
}

TEST(CommandLine, AnErrorOfTheTableEndsTheRunWithItsCodeAndLocation) {
  TemporaryFolder folder("lumconvert-cli");
  // No "0 TRLR": pass 1 reads past the end.
  write_bytes(folder.path() / "cut.ged", "0 HEAD\r\n0 @I1@ INDI\r\n1 NAME Ann /Lee/\r\n");
  WatchedTemporaryFolder temporary(folder.path() / "tmp");
  ChildResult r = lumconvert(folder.path(), {"import", "cut", "out"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "lumconvert: cut.ged: cannot read: Input past end of file; Unrecoverable error # 62 on line 306\n");
  // No data file, and no index file anywhere: unlike the menu's, the
  // command's index files go with their folder however the run ends.
  EXPECT_FALSE(fs::exists(folder.path() / "NAME.TMP"));
  EXPECT_FALSE(fs::exists(folder.path() / "out.DAT"));
  EXPECT_EQ(temporary.left(), std::vector<std::string>{});
}

// The import needs nothing of the folder it runs in: a folder it may not
// write into, or one that was removed, is never written, locked or read.
TEST(CommandLine, TheImportNeedsNothingOfTheCurrentFolder) {
  TemporaryFolder folder("lumconvert-cli");
  write_bytes(folder.path() / "family.ged", read_bytes(kFamilyGedcom));
  fs::create_directories(folder.path() / "out");
  fs::create_directories(folder.path() / "here");
  WatchedTemporaryFolder temporary(folder.path() / "tmp");
  fs::permissions(folder.path() / "here", fs::perms::owner_read | fs::perms::owner_exec);
  ChildResult read_only = lumconvert(folder.path() / "here", {"-q", "import", "../family", "../out/a"});
  EXPECT_EQ(read_only.status, 0) << read_only.err;
  fs::permissions(folder.path() / "here", fs::perms::owner_all);
  EXPECT_TRUE(fs::is_empty(folder.path() / "here"));
  const std::string gone =
      "mkdir gone && cd gone && rmdir ../gone && exec " + shell_quoted(LUM_BINARY) + " -q import ../family ../out/b";
  ChildResult removed = run_child("/bin/sh", {"-c", gone}, folder.path().string());
  EXPECT_EQ(removed.status, 0) << removed.err;
  EXPECT_EQ(read_bytes(folder.path() / "out/a.DAT"), read_bytes(folder.path() / "out/b.DAT"));
  EXPECT_EQ(temporary.left(), std::vector<std::string>{});
}

// Another program converting in the folder (here: the test holding the
// folder's lock) makes the command refuse before any file changes.
TEST(CommandLine, AnImportInAFolderThatAnotherConversionHoldsIsRefused) {
  TemporaryFolder folder("lumconvert-cli");
  write_bytes(folder.path() / "family.ged", read_bytes(kFamilyGedcom));
  write_bytes(folder.path() / "out.DAT", "the user's data file");
  auto other = std::make_unique<FolderLockHolder>(folder.path().string());
  ASSERT_TRUE(other->held());
  ChildResult r = lumconvert(folder.path(), {"import", "family", "out"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "lumconvert: another conversion is writing into the current folder; nothing was changed: run again once it "
            "has ended, or add --wait to wait for it\n");
  EXPECT_EQ(read_bytes(folder.path() / "out.DAT"), "the user's data file");
  EXPECT_FALSE(fs::exists(folder.path() / "out.DAT~"));
  EXPECT_FALSE(fs::exists(folder.path() / "NAME.TMP"));
  // A report on standard output writes into no folder, but the data file
  // still does.
  r = lumconvert(folder.path(), {"import", "--report", "-", "family", "out"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("another conversion is writing into the current folder"), std::string::npos) << r.err;
  EXPECT_EQ(read_bytes(folder.path() / "out.DAT"), "the user's data file");
  EXPECT_FALSE(fs::exists(folder.path() / "out.DAT~"));
  // The current folder is not the import's when its output is elsewhere;
  // the refusal names the folder that is held.
  fs::create_directories(folder.path() / "held");
  EXPECT_EQ(lumconvert(folder.path(), {"-q", "import", "family", "held/out"}).status, 0);
  FolderLockHolder held((folder.path() / "held").string());
  ASSERT_TRUE(held.held());
  r = lumconvert(folder.path(), {"import", "family", "held/out"});
  held.release();
  other.reset();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "lumconvert: another conversion is writing into the folder held/; nothing was changed: run again "
            "once it has ended, or add --wait to wait for it\n");
  // Once the other conversion is done, the same command goes through.
  EXPECT_EQ(lumconvert(folder.path(), {"-q", "import", "family", "out"}).status, 0);
  EXPECT_EQ(read_bytes(folder.path() / "out.DAT~"), "the user's data file");
}

// The folder itself is locked (Linux): a conversion leaves no lock file, and
// whatever someone planted at the lock file's name (a FIFO, which would wait
// in open, a link, an unreadable file) neither stops it nor is touched.
TEST(CommandLine, AFolderIsLockedItselfWhateverLiesAtTheLockFilesName) {
  TemporaryFolder folder("lumconvert-cli");
  write_bytes(folder.path() / "family.ged", read_bytes(kFamilyGedcom));
  ASSERT_EQ(lumconvert(folder.path(), {"-q", "import", "family", "out"}).status, 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder.path() / kLockFileName))) << "no lock file left";
  const fs::path lock_file = folder.path() / kLockFileName;
  const std::function<void()> plants[] = {
      [&] { ASSERT_EQ(::mkfifo(lock_file.c_str(), 0600), 0); },
      [&] { fs::create_symlink("family.ged", lock_file); },
      [&] {
        write_bytes(lock_file, "");
        fs::permissions(lock_file, fs::perms::none);
      },
  };
  for (const auto& plant : plants) {
    plant();
    const auto before = fs::symlink_status(lock_file).type();
    ChildResult r = lumconvert(folder.path(), {"-q", "export", "out", "out"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fs::symlink_status(lock_file).type(), before);
    fs::remove(lock_file);
  }
  EXPECT_EQ(read_bytes(folder.path() / "family.ged"), read_bytes(kFamilyGedcom));
}

// --- Names the prompts cannot type -------------------------------------------

TEST(CommandLine, NamesThePromptsCannotType) {
  TemporaryFolder folder("lumconvert-cli");
  const std::string family = read_bytes(kFamilyGedcom);
  const std::string deep = "Family Records of the Smith Family, 2024";
  write_bytes(folder.path() / "smith_family_2024.ged", family);
  write_bytes(folder.path() / deep / "tree.v2", family);  // an extension of its own: used as it is
  fs::create_directories(folder.path() / "sub");

  ChildResult a = lumconvert(folder.path() / "sub", {"import", "../smith_family_2024", "../" + deep + "/smith.v1"});
  EXPECT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.err, "../smith_family_2024.ged -> ../" + deep + "/smith.v1: 7 names, 2 families, 18 records\n" +
                       "../smith_family_2024.ged" + kFamilyAccount);
  EXPECT_TRUE(fs::exists(folder.path() / deep / "smith.v1"));

  ChildResult b = lumconvert(folder.path(), {"import", deep + "/tree.v2", deep + "/tree_from_v2"});
  EXPECT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(read_bytes(folder.path() / deep / "tree_from_v2.DAT"), read_bytes(folder.path() / deep / "smith.v1"));

  ChildResult c = lumconvert(folder.path(), {"export", deep + "/smith.v1", "smith_family_2024.export"});
  EXPECT_EQ(c.status, 0) << c.err;
  EXPECT_TRUE(fs::exists(folder.path() / "smith_family_2024.export"));
  // The index files are made in a folder of the run's own, never here.
  EXPECT_FALSE(fs::exists(folder.path() / "sub" / "NAME.TMP"));
}

// --- The same outputs as the menu --------------------------------------------

struct MenuOutputs {
  std::string data;
  std::string gedcom;
  std::string screen_error;  // row 15 where the import failed
};

// The menu in-process: import family.ged to out.DAT, then export it to back.GED.
MenuOutputs menu_outputs(const std::string& gedcom_bytes) {
  MenuOutputs outputs;
  {
    Harness h;
    h.write_file("family.ged", gedcom_bytes);
    h.any_key().keys("1").type("family").type("out");
    h.run();
    outputs.data = h.exists("out.DAT") ? h.read_file("out.DAT") : "";
    outputs.screen_error = h.row(15);
  }
  if (outputs.data.empty()) return outputs;
  Harness h;
  h.write_file("out.DAT", outputs.data);
  h.any_key().keys("2").type("out").type("back").key_when_shown(' ', "Successful Completion");
  h.run();
  outputs.gedcom = h.read_file("back.GED");
  return outputs;
}

void expect_same_as_menu(const fs::path& gedcom_path, const std::string& label) {
  const std::string bytes = read_bytes(gedcom_path);
  MenuOutputs menu = menu_outputs(bytes);
  TemporaryFolder folder("lumconvert-cli");
  ChildResult imported = lumconvert(folder.path(), {"-q", "import", gedcom_path.string(), "out"});
  if (menu.data.empty()) {
    // The menu failed: the command fails with the same message.
    EXPECT_EQ(imported.status, 1) << label;
    std::string shown = std::regex_replace(menu.screen_error, std::regex(" +"), " ");
    EXPECT_EQ("lumconvert: " + shown.substr(shown.find('U')) + "\n", imported.err) << label;
    EXPECT_FALSE(fs::exists(folder.path() / "out.DAT")) << label;
    return;
  }
  ASSERT_EQ(imported.status, 0) << label << ": " << imported.err;
  EXPECT_EQ(imported.err, "") << label;
  EXPECT_TRUE(read_bytes(folder.path() / "out.DAT") == menu.data) << label << ": the data files differ";
  ChildResult exported = lumconvert(folder.path(), {"-q", "export", "out", "back"});
  ASSERT_EQ(exported.status, 0) << label << ": " << exported.err;
  EXPECT_TRUE(without_date(read_bytes(folder.path() / "back.GED")) == without_date(menu.gedcom))
      << label << ": the GEDCOM files differ";
  EXPECT_FALSE(fs::exists(folder.path() / "NAME.TMP")) << label;
}

TEST(CommandLine, OutputsAreTheMenusForTheExample) { expect_same_as_menu(kFamilyGedcom, "family.ged"); }

TEST(CommandLine, OutputsAreTheMenusForTheRealFiles) {
  if (!fs::is_directory(kRealFiles)) GTEST_SKIP() << missing_real_gedcom_folder_message();
  int files = 0;
  for (const auto& entry : fs::directory_iterator(kRealFiles)) {
    if (entry.path().extension() == ".md") continue;
    ++files;
    // The UTF-16 file fails in both alike (its lines are not decoded).
    expect_same_as_menu(entry.path(), entry.path().filename().string());
  }
  EXPECT_GT(files, 0);
}

// --- A signal during a command ------------------------------------------------

// Enough individuals that the conversion runs for a while.
std::string large_gedcom(int individuals) {
  std::string text = "0 HEAD\r\n";
  for (int i = 1; i <= individuals; ++i) {
    std::string n = std::to_string(i);
    text += "0 @I" + n + "@ INDI\r\n1 NAME Person" + n + " /Family" + std::to_string(i % 97) + "/\r\n1 SEX M\r\n";
    text += "1 BIRT\r\n2 DATE 1 JAN 1900\r\n2 PLAC Somewhere, Some County\r\n1 DEAT\r\n2 DATE 2 FEB 1980\r\n";
    if (i % 2 == 0) {
      text += "0 @F" + n + "@ FAM\r\n1 HUSB @I" + std::to_string(i - 1) + "@\r\n1 WIFE @I" + n + "@\r\n1 MARR\r\n";
    }
  }
  return text + "0 TRLR\r\n";
}

// Waits, up to 20 s, until the state holds: a test waits for states, never
// for a time.
void wait_until(const std::function<bool()>& state) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!state() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

// Sends the signal as soon as `appears` exists or is being written.
std::function<void(int)> signal_when(const fs::path& appears, int signal_number) {
  return [appears, signal_number](int pid) {
    wait_until([&] { return fs::exists(appears) || stages_output(pid, appears); });
    kill(pid, signal_number);
  };
}

TEST(CommandLine, ASignalDuringTheImportCleansUpAsEsc) {
  TemporaryFolder folder("lumconvert-cli");
  write_bytes(folder.path() / "big.ged", large_gedcom(200000));
  WatchedTemporaryFolder temporary(folder.path() / "tmp");
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    ChildResult r = lumconvert(folder.path(), {"import", "big", "out"}, [&](int pid) {
      wait_until([&] { return temporary.holds("NAME.TMP"); });
      kill(pid, signal_number);
    });
    EXPECT_EQ(r.status, 128 + signal_number) << r.err;
    EXPECT_EQ(r.err,
              "lumconvert: stopped by signal " + std::to_string(signal_number) + "; the conversion was abandoned\n");
    // Nothing is left: no data file, no index file, no folder of the run's.
    EXPECT_FALSE(fs::exists(folder.path() / "out.DAT")) << signal_number;
    EXPECT_FALSE(fs::exists(folder.path() / "NAME.TMP")) << signal_number;
    EXPECT_EQ(temporary.left(), std::vector<std::string>{}) << signal_number;
  }
}

TEST(CommandLine, ASignalDuringTheExportCleansUpAsEsc) {
  TemporaryFolder folder("lumconvert-cli");
  write_bytes(folder.path() / "big.ged", large_gedcom(200000));
  ASSERT_EQ(lumconvert(folder.path(), {"-q", "import", "big", "big"}).status, 0);
  ChildResult r =
      lumconvert(folder.path(), {"export", "big", "back"}, signal_when(folder.path() / "back.GED", SIGTERM));
  EXPECT_EQ(r.status, 143) << r.err;
  EXPECT_EQ(r.err, "lumconvert: stopped by signal 15; the conversion was abandoned\n");
  EXPECT_FALSE(fs::exists(folder.path() / "back.GED"));
  EXPECT_TRUE(fs::exists(folder.path() / "big.DAT"));
}

TEST(CommandLine, ProgressOnATerminalIsOneLineRedrawnAtMostTenTimesASecond) {
  if (!program_available("script")) GTEST_SKIP() << missing_program_message("script", "bsdutils");
  TemporaryFolder folder("lumconvert-cli");
  write_bytes(folder.path() / "big.ged", large_gedcom(100000));
  // Standard error on a terminal of its own, standard output elsewhere.
  const std::string command = "cd " + shell_quoted(folder.path().string()) + " && " + shell_quoted(LUM_BINARY) +
                              " import big out 2>&1 >/dev/null";
  auto start = std::chrono::steady_clock::now();
  CommandResult r = run_command("script -qec " + shell_quoted(command) + " /dev/null");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string summary = "big.ged -> out.DAT: 100,000 names, 50,000 families, 250,000 records";
  ASSERT_GE(r.output.size(), summary.size() + 2);
  EXPECT_EQ(r.output.substr(r.output.size() - summary.size() - 2), summary + "\r\n");  // the terminal's CR LF
  long long redraws = std::count(r.output.begin(), r.output.end(), '\r') - 3;          // the clearing, the CR LF
  EXPECT_GE(redraws, 1);
  EXPECT_LE(redraws, static_cast<long long>(seconds * 10) + 1) << seconds << " s";
  EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << "one line only";
}

// --- show ---------------------------------------------------------------------

std::string record(std::initializer_list<std::pair<std::size_t, std::string>> fields) {
  std::string bytes(256, ' ');
  for (const auto& [offset, value] : fields) bytes.replace(offset, value.size(), value);
  return bytes;
}

// The CSV as Python's csv module reads it: one line per row, the values
// separated by "|", each value's characters as Python's repr shows them.
std::string parsed_by_python(const fs::path& csv_file) {
  std::string script =
      "import csv,sys\n"
      "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
      "    for row in csv.reader(f, strict=True):\n"
      "        print('|'.join(repr(v) for v in row))\n";
  return run_command("python3 -c " + shell_quoted(script) + " " + shell_quoted(csv_file.string())).output;
}

TEST(CommandLine, ShowGivesTheEventRecordsAsCsv) {
  if (!program_available("python3")) GTEST_SKIP() << missing_program_message("python3", "python3");
  TemporaryFolder folder("lumconvert-cli");
  std::string header = record({{1, "2"}, {11, "0"}, {21, "PAF merge temporary file"}});
  std::string first = record({{19, "Hartley, William"},
                              {64, "M"},
                              {65, "000001"},
                              {71, "BIRTH"},
                              {83, "12 MAR 1840"},
                              {98, "Leeds, \"West\" Riding"},
                              {138, "F-Hartley, John"},
                              {189, "000002"},
                              {207, "two\r\nlines"}});
  // Code page 437's ü: the file is not UTF-8, so every value is read so.
  std::string second = record({{19, "M\x81ller, Anna"}, {64, "F"}, {71, "MARRIAGE"}, {201, "x"}});
  write_bytes(folder.path() / "hand.DAT", header + first + second);

  ChildResult r = lumconvert(folder.path(), {"show", "hand"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1),
            "Reserved1,Reserved2,Name,Sex,PersonNumber,EventType,EventDate,EventPlace,Relatives,FatherNumber,"
            "MotherNumber,Reserved3,Note\r\n");
  write_bytes(folder.path() / "hand.csv", r.out);
  EXPECT_EQ(parsed_by_python(folder.path() / "hand.csv"),
            "'Reserved1'|'Reserved2'|'Name'|'Sex'|'PersonNumber'|'EventType'|'EventDate'|'EventPlace'|"
            "'Relatives'|'FatherNumber'|'MotherNumber'|'Reserved3'|'Note'\n"
            "''|''|'Hartley, William'|'M'|'000001'|'BIRTH'|'12 MAR 1840'|'Leeds, \"West\" Riding'|"
            "'F-Hartley, John'|'000002'|''|''|'two\\r\\nlines'\n"
            "''|''|'Müller, Anna'|'F'|''|'MARRIAGE'|''|''|''|''|''|'x'|''\n");
}

// The Name column of `show` for one event record.
std::string shown_name(const fs::path& folder, const std::string& name, const std::vector<std::string>& options) {
  write_bytes(folder / "one.DAT", record({{1, "1"}, {11, "0"}}) + record({{19, name}, {71, "BIRTH"}}));
  std::vector<std::string> arguments = options;
  arguments.insert(arguments.begin(), "show");
  arguments.push_back("one");
  ChildResult r = lumconvert(folder, arguments);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string row = r.out.substr(r.out.find('\n') + 1);
  const std::size_t start = row.find(',', row.find(',') + 1) + 1;
  if (row[start] == '"') return row.substr(start + 1, row.find('"', start + 1) - start - 1);
  return row.substr(start, row.find(',', start) - start);
}

TEST(CommandLine, ShowWritesUtf8ReadingALegacyFileInTheCharacterSetItIsTold) {
  TemporaryFolder folder("lumconvert-cli");
  struct Case {
    std::string name;
    std::vector<std::string> options;
    std::string shown;
  };
  const Case cases[] = {
      {"Mar\xC3\xADn, Jos\xC3\xA9", {}, "Mar\xC3\xADn, Jos\xC3\xA9"},  // UTF-8 stays
      {"Mar\xC3\xADn, Jos\xC3\xA9", {"--encoding", "cp1252"}, "Mar\xC3\xADn, Jos\xC3\xA9"},
      {"Fran\x87ois", {}, "Fran\xC3\xA7ois"},  // code page 437
      {"Fran\x87ois", {"--encoding", "cp437"}, "Fran\xC3\xA7ois"},
      {"M\xFCller", {"--encoding=cp1252"}, "M\xC3\xBCller"},
      {"M\xE8uller", {"--encoding", "ansel"}, "M\xC3\xBCller"},  // the umlaut before its letter
      {"M\xFCller \xC3\xA9", {"--encoding", "UTF-8"}, "M\xC3\xBCller \xC3\xA9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown_name(folder.path(), c.name, c.options), c.shown) << ::testing::PrintToString(c.name);
  }
}

TEST(CommandLine, ShowGuardsValuesASpreadsheetWouldRunAsFormulas) {
  TemporaryFolder folder("lumconvert-cli");
  for (const std::string& value : std::vector<std::string>{"=SUM(A1)", "+1", "-2", "@cmd", "\tx", "\rx"}) {
    EXPECT_EQ(shown_name(folder.path(), value, {}), "'" + value) << ::testing::PrintToString(value);
  }
  EXPECT_EQ(shown_name(folder.path(), " =1", {}), " =1");
  EXPECT_EQ(shown_name(folder.path(), "a=b", {}), "a=b");
}

TEST(CommandLine, ShowWarnsOfACountThatIsNotTheFilesSizeAndOfAPartialRecord) {
  TemporaryFolder folder("lumconvert-cli");
  std::string header = record({{1, "5"}, {11, "0"}});
  std::string event = record({{19, "Lee, Ann"}, {71, "BIRTH"}});
  write_bytes(folder.path() / "short.DAT", header + event + event.substr(0, 50));
  ChildResult r = lumconvert(folder.path(), {"show", "short.DAT"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "lumconvert: warning: short.DAT: its size, 562 bytes, is not a whole number of 256-byte records\n"
            "lumconvert: warning: short.DAT: the header counts 5 event records, which take 1,536 bytes; "
            "the file has 562\n");
  // Every record the file holds, the part of the last one as far as it goes.
  EXPECT_EQ(r.out.substr(r.out.find('\n') + 1), ",,\"Lee, Ann\",,,BIRTH,,,,,,,\r\n,,\"Lee, Ann\",,,,,,,,,,\r\n");

  write_bytes(folder.path() / "whole.DAT", header + event);
  r = lumconvert(folder.path(), {"show", "whole.DAT"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "lumconvert: warning: whole.DAT: the header counts 5 event records, which take 1,536 bytes; "
            "the file has 512\n");
}

TEST(CommandLine, ShowAndExportRefuseAFileThatIsNotAFamilyDataFile) {
  TemporaryFolder folder("lumconvert-cli");
  const std::string event = record({{19, "Lee, Ann"}, {71, "BIRTH"}});
  const std::string no_count = "this is not a family data file: its first record holds no count";
  struct Case {
    const char* file;
    std::string bytes;
    std::string problem;  // empty: a data file
  };
  const Case cases[] = {
      {"family.ged", read_bytes(kFamilyGedcom),
       "not a family data file: its first record does not begin with a blank and a record count"},
      {"empty.DAT", "", "not a family data file: it has 0 bytes, less than one record of 256"},
      {"short.DAT", std::string(255, ' '), "not a family data file: it has 255 bytes, less than one record of 256"},
      {"blank.DAT", std::string(256, ' '),
       "not a family data file: its first record does not begin with a blank and a record count"},
      {"sign.DAT", record({{1, "-1"}}) + event,
       "not a family data file: its first record does not begin with a blank and a record count"},
      {"digits.DAT", record({{1, "1 2"}}) + event,
       "not a family data file: its first record does not begin with a blank and a record count"},
      {"lead.DAT", std::string(1, 'x').append(record({{1, "1"}}).substr(1)) + event,
       "not a family data file: its first record does not begin with a blank and a record count"},
      {"words.DAT", no_count + std::string(256, ' '),
       "not a family data file: its first record does not begin with a blank and a record count"},
      {"wide.DAT", record({{1, "1234567890"}}) + event, ""},
      {"count.DAT", record({{2, "1"}, {11, "garbage"}}) + event, ""},
  };
  for (const Case& c : cases) {
    write_bytes(folder.path() / c.file, c.bytes);
    write_bytes(folder.path() / "old.GED", "kept\r\n");
    ChildResult shown = lumconvert(folder.path(), {"show", c.file});
    ChildResult exported = lumconvert(folder.path(), {"export", c.file, "old.GED"});
    if (c.problem.empty()) {
      EXPECT_EQ(shown.status, 0) << c.file << shown.err;
      EXPECT_EQ(exported.status, 0) << c.file << exported.err;
      continue;
    }
    const std::string message = "lumconvert: " + std::string(c.file) + ": " + c.problem + "\n";
    EXPECT_EQ(shown.status, 1) << c.file;
    EXPECT_EQ(shown.err, message);
    EXPECT_EQ(shown.out, "") << c.file;
    EXPECT_EQ(exported.status, 1) << c.file;
    EXPECT_EQ(exported.err, message);
    // Nothing written: no GEDCOM file, and the one of that name is no backup.
    EXPECT_EQ(read_bytes(folder.path() / "old.GED"), "kept\r\n") << c.file;
    EXPECT_FALSE(fs::exists(folder.path() / "old.GED~")) << c.file;
  }
}

// --- Waiting for the folder, and "-" for the standard streams ------------------

// With --wait, an import in a folder that another conversion holds waits
// for it and then runs; a signal still stops it while it waits.
TEST(CommandLine, WaitMakesTheImportWaitForTheFoldersOtherConversion) {
  TemporaryFolder folder("lumconvert-cli");
  write_bytes(folder.path() / "family.ged", read_bytes(kFamilyGedcom));
  write_bytes(folder.path() / "out.DAT", "the user's data file");
  const auto hold_folder = [&] {
    // Not inherited: the lock must go when the test closes it.
    auto holder = std::make_unique<FolderLockHolder>(folder.path().string());
    EXPECT_TRUE(holder->held());
    return holder;
  };

  auto fd = hold_folder();
  bool waited = false;
  ChildResult r = lumconvert(folder.path(), {"--wait", "import", "family", "out"}, [&](int pid) {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // Still waiting, nothing touched.
    waited = ::waitpid(pid, nullptr, WNOHANG) == 0 && read_bytes(folder.path() / "out.DAT") == "the user's data file";
    fd.reset();
  });
  EXPECT_TRUE(waited);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "family.ged -> out.DAT: 7 names, 2 families, 18 records\nfamily.ged" + kFamilyAccount);
  EXPECT_EQ(read_bytes(folder.path() / "out.DAT~"), "the user's data file");

  fd = hold_folder();
  const std::string before = read_bytes(folder.path() / "out.DAT");
  r = lumconvert(folder.path(), {"--wait", "import", "family", "out"}, [&](int pid) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(pid, SIGINT);
  });
  fd.reset();
  EXPECT_EQ(r.status, 130);
  EXPECT_EQ(r.err, "lumconvert: stopped by signal 2; the conversion was abandoned\n");
  EXPECT_EQ(read_bytes(folder.path() / "out.DAT"), before);
  EXPECT_FALSE(fs::exists(folder.path() / "NAME.TMP"));

  // The linked export waits the same way, or without --wait is refused.
  fd = hold_folder();
  r = lumconvert(folder.path(), {"export", "--linked", "out", "tree"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "lumconvert: another conversion is writing into the current folder; nothing was changed: run again once it "
            "has ended, or add --wait to wait for it\n");
  waited = false;
  r = lumconvert(folder.path(), {"-q", "--wait", "export", "--linked", "out", "tree"}, [&](int pid) {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    waited = ::waitpid(pid, nullptr, WNOHANG) == 0 && !fs::exists(folder.path() / "tree.GED");
    fd.reset();
  });
  EXPECT_TRUE(waited);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(folder.path() / "tree.GED"));
}

// The copies of standard input left in a folder.
int stdin_copies(const fs::path& folder) {
  int found = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(".lumconvert-stdin-")) ++found;
  }
  return found;
}

// "-": the import reads standard input, the export writes standard output,
// and the bytes are those of named files.
TEST(CommandLine, StandardInputAndOutputAsTheGedcomFiles) {
  TemporaryFolder folder("lumconvert-cli");
  write_bytes(folder.path() / "family.ged", read_bytes(kFamilyGedcom));
  fs::create_directory(folder.path() / "sub");
  ASSERT_EQ(lumconvert(folder.path(), {"-q", "import", "family", "named"}).status, 0);
  ASSERT_EQ(lumconvert(folder.path(), {"-q", "export", "named", "named"}).status, 0);

  const std::string cd = "cd " + shell_quoted(folder.path().string()) + " && " + shell_quoted(LUM_BINARY);
  CommandResult r = run_command(cd + " import - sub/piped < family.ged 2>err.txt");
  EXPECT_EQ(r.status, 0) << read_bytes(folder.path() / "err.txt");
  EXPECT_EQ(read_bytes(folder.path() / "err.txt"),
            "standard input -> sub/piped.DAT: 7 names, 2 families, 18 records\nstandard input" + kFamilyAccount);
  EXPECT_EQ(read_bytes(folder.path() / "sub/piped.DAT"), read_bytes(folder.path() / "named.DAT"));
  // The copy of standard input is gone.
  EXPECT_EQ(stdin_copies(folder.path() / "sub"), 0);

  r = run_command(cd + " export named - 2>err.txt");
  EXPECT_EQ(r.status, 0) << read_bytes(folder.path() / "err.txt");
  EXPECT_EQ(without_date(r.output), without_date(read_bytes(folder.path() / "named.GED")));
  EXPECT_EQ(read_bytes(folder.path() / "err.txt"), "named.DAT -> standard output: 18 records\n");
  EXPECT_FALSE(fs::exists(folder.path() / "-"));

  // The copy has no name from the start: a kill while it is made leaves nothing.
  r = run_command("cd " + shell_quoted(folder.path().string()) + " && (cat family.ged; sleep 2) | timeout -s KILL 1 " +
                  shell_quoted(LUM_BINARY) + " import - sub/killed 2>/dev/null; ls -A sub");
  EXPECT_EQ(r.output, "piped.DAT\n");

  // An input without its trailer fails as a named one does, and its copy goes too.
  write_bytes(folder.path() / "cut.ged", "0 HEAD\r\n0 @I1@ INDI\r\n1 NAME Ann /Lee/\r\n");
  r = run_command(cd + " import - sub/cut < cut.ged 2>err.txt");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(read_bytes(folder.path() / "err.txt"),
            "lumconvert: standard input: cannot read: Input past end of file; Unrecoverable error # 62 on line 306\n");
  EXPECT_EQ(stdin_copies(folder.path() / "sub"), 0);
}

// --- Outputs whole or not at all, with the real system ----------------------

// A folder with a large GEDCOM file, its data file, and earlier outputs of
// known bytes under the names the conversions write.
class WholeOutputs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { big_gedcom_ = new std::string(large_gedcom(200000)); }
  static void TearDownTestSuite() {
    delete big_gedcom_;
    big_gedcom_ = nullptr;
  }
  void SetUp() override {
    write_bytes(folder_.path() / "big.ged", *big_gedcom_);
    ASSERT_EQ(lumconvert(folder_.path(), {"-q", "import", "big", "big"}).status, 0);
    write_bytes(folder_.path() / "out.DAT", kEarlierData);
    write_bytes(folder_.path() / "out.GED", kEarlierGedcom);
  }
  fs::path at(const std::string& name) const { return folder_.path() / name; }
  // The earlier outputs are as they were, and nothing else was left.
  void expect_earlier_outputs_and_no_temporary_file(const std::string& what) {
    EXPECT_EQ(read_bytes(at("out.DAT")), kEarlierData) << what;
    EXPECT_EQ(read_bytes(at("out.GED")), kEarlierGedcom) << what;
    EXPECT_FALSE(fs::exists(at("out.DAT~"))) << what;
    EXPECT_FALSE(fs::exists(at("out.GED~"))) << what;
    EXPECT_EQ(leftover_temporary_files(folder_.path()), std::vector<std::string>{}) << what;
  }
  ChildResult in_shell(const std::string& script, const std::function<void(int)>& while_running = {}) {
    return run_child("/bin/sh", {"-c", script}, folder_.path().string(), while_running);
  }

  const std::string kEarlierData = std::string(256, 'e');
  const std::string kEarlierGedcom = "0 HEAD\r\n0 TRLR\r\n";
  static std::string* big_gedcom_;
  TemporaryFolder folder_{"lumwhole"};
  WatchedTemporaryFolder temporary_{folder_.path() / "tmp"};
};

std::string* WholeOutputs::big_gedcom_ = nullptr;

// A file-size limit stops a write with EFBIG, no longer with SIGXFSZ: the
// run is cleaned up as after a full disk and says so in its own words.
TEST_F(WholeOutputs, AFileSizeLimitIsCleanedUpAsAFullDiskInItsOwnWords) {
  for (const char* command : {"import big out", "export big out"}) {
    // 4 MB: NAME.TMP, the data file and the GEDCOM file each pass it.
    ChildResult r = in_shell("ulimit -f 8000; exec " + shell_quoted(LUM_BINARY) + " " + command);
    EXPECT_EQ(r.status, 1) << command;
    const std::string file = std::string(command).starts_with("import") ? "NAME.TMP" : "out.GED";
    std::string err = std::regex_replace(r.err, std::regex(temporary_.path().string() + "/lumconvert-[a-z0-9]+/"), "");
    EXPECT_EQ(err, "lumconvert: " + file +
                       ": cannot write: File too large; The file is too large for the system's file-size limit.\n")
        << command;
    expect_earlier_outputs_and_no_temporary_file(command);
    EXPECT_FALSE(fs::exists(at("NAME.TMP"))) << command;
    EXPECT_EQ(temporary_.left(), std::vector<std::string>{}) << command;
  }
}

// SIGPIPE no longer ends the program: with standard error a pipe that
// nobody reads, the conversion ends as it would have.
TEST_F(WholeOutputs, AClosedPipeOnStandardErrorKillsNothing) {
  ChildResult r = in_shell(shell_quoted(LUM_BINARY) +
                           " import big out 2>&1 >/dev/null | true; "
                           "test -f out.DAT~ && echo kept");
  EXPECT_EQ(r.out, "kept\n");
  EXPECT_EQ(read_bytes(at("out.DAT")), read_bytes(at("big.DAT")));
  EXPECT_EQ(leftover_temporary_files(folder_.path()), std::vector<std::string>{});
}

// Killed in the middle of writing its output, a run leaves the earlier file
// under the name and nothing beside it: its temporary file has no name
// until it is published (a named one, where the system has no unnamed
// files, is not taken for the earlier output by the next run).
TEST_F(WholeOutputs, AKilledRunLeavesTheEarlierOutputUnderItsName) {
  for (const char* output : {"out.DAT", "out.GED"}) {
    const bool importing = std::string(output) == "out.DAT";
    // Pass 3 (FAM.TMP is there) or the export, writing the temporary file.
    ChildResult r = lumconvert(folder_.path(), {importing ? "import" : "export", "big", "out"}, [&](int pid) {
      wait_until([&] { return stages_output(pid, at(output)) && (!importing || temporary_.holds("FAM.TMP")); });
      kill(pid, SIGKILL);
    });
    EXPECT_EQ(r.status, -1) << output;
    EXPECT_EQ(read_bytes(at(output)), importing ? kEarlierData : kEarlierGedcom) << output;
    EXPECT_FALSE(fs::exists(at(std::string(output) + "~"))) << output;
    EXPECT_EQ(leftover_temporary_files(folder_.path()), std::vector<std::string>{}) << output;
    // The killed run's own folder (the import's index files) stays until
    // the next run finds its lock free and removes it.
    EXPECT_EQ(temporary_.left().size(), 1u) << output;
    ASSERT_EQ(lumconvert(folder_.path(), {"-q", importing ? "import" : "export", "big", "out"}).status, 0);
    EXPECT_EQ(read_bytes(at(std::string(output) + "~")), importing ? kEarlierData : kEarlierGedcom) << output;
    EXPECT_EQ(temporary_.left(), std::vector<std::string>{}) << output;
  }
}

// Two exports to one name: the second is refused while the first writes,
// and the first ends with the earlier file as its backup.
TEST_F(WholeOutputs, TwoExportsToOneFolderAtOnceLoseNothing) {
  ChildResult second;
  ChildResult first = lumconvert(folder_.path(), {"export", "big", "out"}, [&](int pid) {
    wait_until([&] { return stages_output(pid, at("out.GED")); });
    second = lumconvert(folder_.path(), {"export", "big", "out"});
  });
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.err,
            "lumconvert: another conversion is writing into the current folder; nothing was changed: run again once it "
            "has ended, or add --wait to wait for it\n");
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(read_bytes(at("out.GED~")), kEarlierGedcom);
  EXPECT_EQ(read_bytes(at("out.GED")).substr(read_bytes(at("out.GED")).size() - 8), "0 TRLR\r\n");
  EXPECT_EQ(leftover_temporary_files(folder_.path()), std::vector<std::string>{});
}

// Every pass reads the file opened first. Another file renamed over its name
// changes nothing of the run; the opened file changed in place (appended
// to, cut short) ends it with error 80 and no output.
TEST_F(WholeOutputs, AnInputReplacedOrChangedDuringTheRun) {
  const std::string expected = read_bytes(at("big.DAT"));
  write_bytes(at("other.ged"), "0 HEAD\r\n0 TRLR\r\n");
  ChildResult renamed = lumconvert(folder_.path(), {"-q", "import", "big", "out"}, [&](int) {
    wait_until([&] { return temporary_.holds("NAME.TMP"); });
    fs::rename(at("other.ged"), at("big.ged"));
  });
  EXPECT_EQ(renamed.status, 0) << renamed.err;
  EXPECT_EQ(read_bytes(at("out.DAT")), expected);
  fs::rename(at("out.DAT~"), at("out.DAT"));

  write_bytes(at("big.ged"), *big_gedcom_);
  ChildResult appended = lumconvert(folder_.path(), {"import", "big", "out"}, [&](int) {
    wait_until([&] { return temporary_.holds("NAME.TMP"); });
    std::ofstream(at("big.ged"), std::ios::binary | std::ios::app) << "0 @I0@ INDI\r\n";
  });
  EXPECT_EQ(appended.status, 1);
  EXPECT_NE(appended.err.find("lumconvert: big.ged: changed while it was converted; out.DAT was not written; "
                              "Unrecoverable error # 80 on line "),
            std::string::npos)
      << appended.err;

  ChildResult cut = lumconvert(folder_.path(), {"export", "big", "out"}, [&](int pid) {
    wait_until([&] { return stages_output(pid, at("out.GED")); });
    fs::resize_file(at("big.DAT"), fs::file_size(at("big.DAT")) / 2);
  });
  EXPECT_EQ(cut.status, 1);
  EXPECT_NE(cut.err.find("big.DAT: changed while it was converted; out.GED was not written"), std::string::npos)
      << cut.err;
  expect_earlier_outputs_and_no_temporary_file("a changed input");
}

// The import's report is an output like the data file: staged, given its
// name (the earlier one kept as its backup) only when the import succeeds,
// and after a failure or a kill the earlier report is there as it was.
TEST_F(WholeOutputs, TheReportIsWholeOrTheEarlierOneStays) {
  fs::create_directories(at("reports"));
  write_bytes(at("reports/lost.csv"), "the earlier report");
  ChildResult killed =
      lumconvert(folder_.path(), {"import", "--report", "reports/lost.csv", "big", "out"}, [&](int pid) {
        wait_until([&] { return stages_output(pid, at("reports/lost.csv")); });  // pass 3 has begun
        kill(pid, SIGKILL);
      });
  EXPECT_EQ(killed.status, -1);
  EXPECT_EQ(read_bytes(at("reports/lost.csv")), "the earlier report");
  for (const std::string& name : leftover_temporary_files(at("reports"))) fs::remove(at("reports/" + name));
  for (const std::string& name : leftover_temporary_files(folder_.path())) fs::remove(at(name));

  write_bytes(at("cut.ged"), "0 HEAD\r\n0 @I1@ INDI\r\n1 RESI\r\n");
  ChildResult failed = lumconvert(folder_.path(), {"import", "--report", "reports/lost.csv", "cut", "cut"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(read_bytes(at("reports/lost.csv")), "the earlier report");
  EXPECT_EQ(leftover_temporary_files(at("reports")), std::vector<std::string>{});

  ChildResult done = lumconvert(folder_.path(), {"import", "--report", "reports/lost.csv", "big", "out"});
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(read_bytes(at("reports/lost.csv~")), "the earlier report");
  EXPECT_TRUE(read_bytes(at("reports/lost.csv")).starts_with("line,record,kind,tag,text,stored\r\n"));
  EXPECT_EQ(read_bytes(at("out.DAT")), read_bytes(at("big.DAT")));
  EXPECT_EQ(leftover_temporary_files(at("reports")), std::vector<std::string>{});
}

// An output that is its input, by name or by a link, is refused before
// anything is created or renamed.
TEST_F(WholeOutputs, AnOutputThatIsItsInputIsRefused) {
  write_bytes(at("x.DAT"), *big_gedcom_);
  fs::create_symlink("big.ged", at("link.DAT"));
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"import", "x.DAT", "x"}, std::vector<std::string>{"import", "big", "link"},
        std::vector<std::string>{"export", "big", "big.DAT"}}) {
    const std::string what = arguments[1] + " -> " + arguments[2];
    ChildResult r = lumconvert(folder_.path(), arguments);
    EXPECT_EQ(r.status, 1) << what;
    EXPECT_NE(r.err.find("is the input"), std::string::npos) << what << ": " << r.err;
    EXPECT_NE(r.err.find("Unrecoverable error # 81"), std::string::npos) << what << ": " << r.err;
  }
  EXPECT_EQ(read_bytes(at("x.DAT")), *big_gedcom_);
  EXPECT_EQ(read_bytes(at("big.ged")), *big_gedcom_);
  EXPECT_TRUE(fs::is_symlink(at("link.DAT")));
  for (const char* name : {"x.DAT~", "link.DAT~", "big.DAT~", "NAME.TMP"}) EXPECT_FALSE(fs::exists(at(name))) << name;
  expect_earlier_outputs_and_no_temporary_file("refused");
}

// Names, commands and options are shown with their control bytes escaped;
// an output name that is a folder is an error naming it; a help text that
// cannot be written is a failure.
TEST_F(WholeOutputs, NamesAreShownSafelyAndSmallFailuresSaySo) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string err;
  };
  fs::create_directory(at("folder.DAT"));
  ASSERT_EQ(::mkfifo(at("fifo.DAT").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo(at("fifo.GED").c_str(), 0644), 0);
  for (const Case& c : std::initializer_list<Case>{
           {{"import", "a\x1b[31mb", "out"}, 1, "lumconvert: a\\e[31mb.ged: cannot open: No such file or directory\n"},
           {{"export", "new\nline\x7f\xff", "out"},
            1,
            "lumconvert: new\\nline\\x7f\\xff.DAT: cannot open: No such file or directory\n"},
           {{"-\x1b]0;title\x07"}, 2, "lumconvert: unknown option '-\\e'\nlumconvert: try 'lumconvert --help'\n"},
           {{"--\x1b]0;title\x07"},
            2,
            "lumconvert: unknown option '--\\e]0;title\\x07'\nlumconvert: try 'lumconvert --help'\n"},
           {{"sh\x1bow", "x"}, 2, "lumconvert: unknown command 'sh\\eow'\nlumconvert: try 'lumconvert --help'\n"},
           {{"import", "big", "out/"},
            1,
            "lumconvert: out/: names a folder; nothing was changed; Unrecoverable error # 81 on line 301\n"},
           {{"import", "big", "folder"},
            1,
            "lumconvert: folder.DAT: names a folder; nothing was changed; Unrecoverable error # 81 on line 301\n"},
           // Publishing would have put a file in the FIFO's (or a device's) place.
           {{"import", "big", "fifo"},
            1,
            "lumconvert: fifo.DAT: is no regular file (a device or a FIFO); nothing was changed; "
            "Unrecoverable error # 81 on line 301\n"},
           {{"export", "big", "fifo"},
            1,
            "lumconvert: fifo.GED: is no regular file (a device or a FIFO); nothing was changed; "
            "Unrecoverable error # 81 on line 603\n"},
           {{"import", "big", "Ærø"}, 0, "big.ged -> Ærø.DAT: 200,000 names, 100,000 families, 500,000 records\n"},
       }) {
    ChildResult r = lumconvert(folder_.path(), c.arguments);
    EXPECT_EQ(r.status, c.status) << c.err;
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_FALSE(fs::exists(at("out/.DAT")));
  for (const char* name : {"fifo.DAT", "fifo.GED"}) {
    EXPECT_TRUE(fs::is_fifo(at(name))) << name;
    EXPECT_FALSE(fs::exists(at(std::string(name) + "~"))) << name;
  }
  for (const char* option : {"--help", "--version"}) {
    ChildResult r = in_shell(shell_quoted(LUM_BINARY) + " " + option + " >/dev/full");
    EXPECT_EQ(r.status, 1) << option;
    EXPECT_EQ(r.err, "lumconvert: standard output: cannot write: No space left on device\n") << option;
  }
  ChildResult shown = in_shell(shell_quoted(LUM_BINARY) + " show big >/dev/full");
  EXPECT_EQ(shown.status, 1);
  EXPECT_EQ(shown.err, "lumconvert: standard output: cannot write: No space left on device\n");
}

// A reader that stops reading standard output (`show X | head`) ends the
// command as SIGPIPE would end it, with status 141 and not a word; the
// export's partial output on a pipe is all there is to clean up.
TEST_F(WholeOutputs, AReaderThatStopsReadingEndsTheCommandQuietly) {
  for (const char* command : {"show big", "export big -", "export --linked big -"}) {
    ChildResult r = in_shell("{ " + shell_quoted(LUM_BINARY) + " " + command +
                             " 2>err.txt; echo $? >status.txt; } | head -c 100 >/dev/null");
    EXPECT_EQ(read_bytes(at("status.txt")), "141\n") << command;
    EXPECT_EQ(read_bytes(at("err.txt")), "") << command;
  }
  expect_earlier_outputs_and_no_temporary_file("closed pipe");
}

// The export's summary counts the records it converted, not the header's.
TEST_F(WholeOutputs, TheExportsSummaryCountsTheRecordsConverted) {
  std::string data = read_bytes(at("big.DAT")).substr(0, 11 * kRecordLength);
  write_bytes(at("short.DAT"), data);  // the header still counts 500,000
  ChildResult r = lumconvert(folder_.path(), {"export", "short", "out"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "short.DAT -> out.GED: 10 records\n");
}

}  // namespace
}  // namespace lum::testing
