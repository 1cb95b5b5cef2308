// One import per folder: another program's lock refuses an import before
// it changes a file; an import holds the lock from before its trial
// creation until it ends, however it ends.

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "fault/fault_plan.h"
#include "shell/error_handler.h"
#include "support/folder_lock_holder.h"
#include "support/harness.h"

namespace lum::testing {
namespace {

const std::string kGedcom = gedcom({"0 @I1@ INDI", "1 NAME John /Smith/", "1 BIRT", "0 TRLR"});

// The lock as another program holds it: on the in-memory file system its
// one lock, in a real folder as the program takes it.
class OtherProgram {
 public:
  explicit OtherProgram(Harness& h) {
    if (h.memory()) {
      EXPECT_EQ(h.file_system().lock_folders({""}, memory_lock_), error_code::kNone);
      EXPECT_TRUE(memory_lock_);
    } else {
      folder_ = std::make_unique<FolderLockHolder>(h.folder());
      EXPECT_TRUE(folder_->held());
    }
  }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

 private:
  std::unique_ptr<FolderLock> memory_lock_;
  std::unique_ptr<FolderLockHolder> folder_;
};

TEST(FolderLock, AnImportWhileAnotherProgramConvertsIsRefusedAndChangesNothing) {
  for (Harness::Storage storage : {Harness::Storage::kMemory, Harness::Storage::kTemporaryFolder}) {
    const std::string what = storage == Harness::Storage::kMemory ? "in memory" : "in a folder";
    Harness h(storage);
    h.write_file("family.ged", kGedcom);
    // The other program's files, and a data file of the name typed.
    const Files before{{"FAM.TMP", "theirs\r\n"}, {"NAME.TMP", "theirs\r\n"}, {"out.DAT", "old data"}};
    for (const auto& [name, bytes] : before) h.write_file(name, bytes);
    auto other = std::make_unique<OtherProgram>(h);

    h.any_key().keys("1").type("family").type("out");
    h.then([&] {
      EXPECT_EQ(h.row(11), std::string(6, ' ') + kFolderInUse) << what;
      EXPECT_EQ(h.text(12, 27, 25), "Press any key to continue") << what;
      for (const auto& [name, bytes] : before) EXPECT_EQ(h.read_file(name), bytes) << what << ": " << name;
    });
    h.any_key();
    h.then([&] {
      EXPECT_EQ(h.text(4, 33, 9), "Main Menu") << what;
      for (const auto& [name, bytes] : before) EXPECT_EQ(h.read_file(name), bytes) << what << ": " << name;
      other.reset();  // the other program ends
    });
    h.keys("1").type("family").type("out");
    h.then([&] { EXPECT_EQ(h.text(12, 29, 21), "Successful Completion") << what; });
    h.run();
  }
}

TEST(FolderLock, HeldFromTheTrialCreationUntilTheImportEndsHoweverItEnds) {
  struct Case {
    const char* what;
    std::function<void(Harness&)> prepare;
    std::function<void(Harness&)> script;  // after the GEDCOM file name
  };
  auto locked = [](Harness& h, bool expected, const char* what) {
    h.then([&h, expected, what] { EXPECT_EQ(h.memory()->folder_locked(), expected) << what; });
  };
  const Case cases[] = {
      {"success", [](Harness&) {},
       [&](Harness& h) {
         h.type("out");
         // Free once the index files are gone, while the screen says so.
         locked(h, false, "success");
         h.any_key();
       }},
      {"disk full",
       [](Harness& h) {
         h.memory()->set_fault([](FsOperation op, const std::string& path) {
           return op == FsOperation::kWriteLine && path == "FAM.TMP" ? error_code::kDiskFull : error_code::kNone;
         });
       },
       [&](Harness& h) {
         h.type("out");
         locked(h, true, "disk full message");  // its files are deleted after the key
         h.any_key();
       }},
      {"no such folder, then Esc", [](Harness&) {},
       [&](Harness& h) {
         h.type("nowhere\\out");
         locked(h, true, "no such file message");
         h.any_key();
         locked(h, true, "the data file prompt again");
         h.esc();
       }},
      {"Esc in pass 1", [](Harness&) {},
       [&](Harness& h) {
         h.type("out");
         h.key_when_shown(27, "Finding Individual Names");
       }},
  };
  for (const Case& c : cases) {
    Harness h(Harness::Storage::kMemory);
    h.write_file("family.ged", kGedcom);
    c.prepare(h);
    h.any_key().keys("1").type("family");
    locked(h, false, "the data file prompt");
    c.script(h);
    h.then([&] { EXPECT_EQ(h.text(4, 33, 9), "Main Menu") << c.what; });
    locked(h, false, "the menu");
    h.run();
  }
}

TEST(FolderLock, ALockThatCannotBeTakenIsAnUnrecoverableErrorBeforeAnyFileChanges) {
  Harness h(Harness::Storage::kMemory);
  h.write_file("family.ged", kGedcom);
  h.write_file("out.DAT", "old data");
  h.memory()->set_fault([](FsOperation op, const std::string&) {
    return op == FsOperation::kLockFolder ? error_code::kDeviceIoError : error_code::kNone;
  });
  h.any_key().keys("1").type("family").type("out");
  h.then([&] {
    EXPECT_EQ(h.text(15, 20, 39), "Unrecoverable error # 57  on line  330 ");
    EXPECT_EQ(h.memory()->file_names(), (std::vector<std::string>{"family.ged", "out.DAT"}));
    EXPECT_EQ(h.read_file("out.DAT"), "old data");
  });
  h.any_key();
  h.then([&] { EXPECT_EQ(h.text(4, 33, 9), "Main Menu"); });
  h.run();
}

}  // namespace
}  // namespace lum::testing
