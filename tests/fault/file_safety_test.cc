// What the conversions do to the user's files at the moments that matter:
// an existing data or GEDCOM file is kept as its backup (name~), a failed
// backup is handled as the creation it precedes and deletes nothing of the
// user's, an output is created anew, and an endless line ends the import.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "export/export_fixtures.h"
#include "fault/fault_plan.h"
#include "platform/buffered_line_reader.h"
#include "support/harness.h"
#include "support/temporary_folder.h"

namespace lum::testing {
namespace {

const std::string kGedcom = small_family_gedcom();
const std::string kOldData(3 * kRecordLength, 'o');
const std::string kOlderBackup = "an older backup";
const std::string kOldGedcom = "0 HEAD\r\n1 NOTE the user's own file\r\n0 TRLR\r\n";

const std::string& data_file() {
  static const std::string bytes = data_file_bytes(" 1", {{.name = "Smith, John", .sex = "M", .type = "BIRTH"}});
  return bytes;
}

std::string unrecoverable_row(ErrorCode code, Location at) {
  return std::string(19, ' ') + "Unrecoverable error #" + number_text(code.value) + "  on line " +
         number_text(at.value);
}

void type_import(Harness& h, const std::string& gedcom_name = "family") { h.keys("1").type(gedcom_name).type("out"); }

void type_export(Harness& h) { h.keys("2").type("family").type("out"); }

// The key that ends a conversion: one given earlier would be taken by the
// conversion's poll for Esc.
void finish(Harness& h) { h.key_when_shown(' ', "Successful Completion"); }

// The data file that kGedcom gives in a folder without other files.
std::string clean_import() {
  Harness h(Harness::Storage::kMemory);
  h.write_file("family.ged", kGedcom);
  h.any_key();
  type_import(h);
  finish(h);
  h.run();
  return h.read_file("out.DAT");
}

TEST(Backups, AReplacedOrDeletedFileOfTheUsersSurvivesAsItsBackup) {
  struct Case {
    std::string what;
    std::function<void(Harness&)> prepare_and_type;
    std::string name;      // the output's name
    std::string old;       // what it held before
    bool output_expected;  // a new output stands at the name afterwards
  };
  const std::string no_trailer = kGedcom.substr(0, kGedcom.size() - 8);
  for (const Case& c : std::initializer_list<Case>{
           {"a completed import",
            [](Harness& h) {
              h.write_file("family.ged", kGedcom);
              type_import(h);
              finish(h);
            },
            "out.DAT", kOldData, true},
           {"an import that fails in pass 1",
            [&](Harness& h) {
              h.write_file("family.ged", no_trailer);
              type_import(h);
              h.then([&h] { EXPECT_EQ(h.row(15), unrecoverable_row(ErrorCode{62}, Location{306})); });
              h.any_key();
            },
            "out.DAT", kOldData, false},
           {"an import abandoned with Esc in pass 1",
            [](Harness& h) {
              h.write_file("family.ged", kGedcom);
              type_import(h);
              h.esc();
            },
            "out.DAT", kOldData, false},
           {"a completed export",
            [](Harness& h) {
              h.write_file("family.DAT", data_file());
              type_export(h);
              finish(h);
            },
            "out.GED", kOldGedcom, true},
           {"an export abandoned with Esc",
            [](Harness& h) {
              h.write_file("family.DAT", data_file());
              type_export(h);
              h.esc();
            },
            "out.GED", kOldGedcom, false},
       }) {
    Harness h(Harness::Storage::kMemory);
    h.write_file(c.name, c.old);
    h.write_file(c.name + "~", kOlderBackup);
    h.any_key();
    c.prepare_and_type(h);
    h.then([&] {
      EXPECT_EQ(h.text(4, 33, 9), "Main Menu") << c.what;
      if (c.output_expected) {
        // The backup is made when the new file takes the name; the older
        // backup is replaced.
        EXPECT_EQ(h.read_file(c.name + "~"), c.old) << c.what;
        EXPECT_NE(h.read_file(c.name), c.old) << c.what;
      } else {
        // No new file took the name: the user's file keeps it.
        EXPECT_EQ(h.read_file(c.name), c.old) << c.what;
        EXPECT_EQ(h.read_file(c.name + "~"), kOlderBackup) << c.what;
      }
      for (const std::string& file : h.memory()->file_names()) EXPECT_FALSE(is_temporary_file(file)) << c.what;
    });
    h.run();
  }
}

// The rename that makes the backup, when the new file is to take the name,
// fails: handled as any failure at that step, the user's file stays where
// it was and no temporary file is left.
TEST(Backups, AFailedBackupIsHandledAsItsStepAndDeletesNothingOfTheUsers) {
  struct Case {
    std::string what;
    bool import;
    ErrorCode code;
    std::string message;  // "N", "D" or the unrecoverable row
  };
  for (const Case& c : std::initializer_list<Case>{
           {"import, disk full", true, error_code::kDiskFull, "D"},
           {"import, access refused", true, error_code::kPathFileAccessError,
            unrecoverable_row(ErrorCode{75}, Location{411})},
           {"import, device error", true, error_code::kDeviceIoError, unrecoverable_row(ErrorCode{57}, Location{411})},
           {"export, bad file name", false, error_code::kBadFileName, "N"},
           {"export, disk full", false, error_code::kDiskFull, "D"},
           {"export, access refused", false, error_code::kPathFileAccessError,
            unrecoverable_row(ErrorCode{75}, Location{615})},
       }) {
    Harness h(Harness::Storage::kMemory);
    const std::string name = c.import ? "out.DAT" : "out.GED";
    const std::string old = c.import ? kOldData : kOldGedcom;
    const std::vector<std::string> inputs = {c.import ? "family.ged" : "family.DAT"};
    h.write_file(inputs.front(), c.import ? kGedcom : data_file());
    h.write_file(name, old);
    FaultPlan plan([](FsOperation op) { return op == FsOperation::kRename; }, 1, c.code);
    plan.install(*h.memory());
    h.any_key();
    if (c.import) {
      type_import(h);
    } else {
      type_export(h);
    }
    h.then([&] {
      ASSERT_TRUE(plan.fired) << c.what;
      EXPECT_EQ(plan.failed_path, name) << c.what;
      if (c.message == "N") {
        EXPECT_EQ(h.text(7, 25, 31), "No such file or directory found") << c.what;
      } else if (c.message == "D") {
        expect_disk_full_message(h, c.what);
      } else {
        EXPECT_EQ(h.row(15), c.message) << c.what;
      }
      EXPECT_EQ(h.read_file(name), old) << c.what;
    });
    h.any_key();
    if (c.message == "N") {
      // Asked for the output's name again, the input still open: the backup is made now.
      h.type("out");
      finish(h);
      h.then([&] {
        EXPECT_EQ(h.read_file(name + "~"), old) << c.what;
        EXPECT_TRUE(h.exists(name)) << c.what;
      });
    } else {
      h.then([&] {
        EXPECT_EQ(h.text(4, 33, 9), "Main Menu") << c.what;
        EXPECT_EQ(h.read_file(name), old) << c.what;
        EXPECT_FALSE(h.exists(name + "~")) << c.what;
        for (const std::string& file : h.memory()->file_names()) EXPECT_FALSE(is_temporary_file(file)) << c.what;
      });
    }
    h.run();
    EXPECT_EQ(h.text(4, 33, 9), "Main Menu") << c.what;
  }
}

// Something put at an output's name just before the output is created.
// NAME.TMP and FAM.TMP, created in place, are never written through it but
// refused with error 75 at the creation's step. The data file and the
// GEDCOM file are written under a temporary name: what was put at their
// name is kept as NAME~ when the complete file takes the name.
TEST(FreshOutputs, AFileThatAppearsAtAnOutputsNameJustBeforeItsCreationIsRefusedOrKeptAsTheBackup) {
  struct Case {
    bool import;
    FsOperation creation;
    std::string name;
    Location at;  // where it is refused; 0: kept as the backup
  };
  for (const Case& c : std::initializer_list<Case>{{true, FsOperation::kOpenOutput, "out.DAT", Location{0}},
                                                   {true, FsOperation::kOpenOutput, "NAME.TMP", Location{304}},
                                                   {true, FsOperation::kOpenOutput, "FAM.TMP", Location{312}},
                                                   {true, FsOperation::kOpenRecords, "out.DAT", Location{0}},
                                                   {false, FsOperation::kOpenOutput, "out.GED", Location{0}}}) {
    const std::string what = c.name + " at " + std::to_string(c.at.value);
    Harness h(Harness::Storage::kMemory);
    h.write_file("family.ged", kGedcom);
    h.write_file("family.DAT", data_file());
    MemoryFileSystem& fs = *h.memory();
    fs.set_fault([&fs, &c](FsOperation op, const std::string& path) {
      if (op == c.creation && path == c.name && !fs.has_file(path)) fs.set_file(path, "planted");
      return error_code::kNone;
    });
    h.any_key();
    if (c.import) {
      type_import(h);
    } else {
      type_export(h);
    }
    if (c.at.value != 0) {
      h.then([&] { EXPECT_EQ(h.row(15), unrecoverable_row(ErrorCode{75}, c.at)) << what; });
      h.any_key();
    } else {
      finish(h);
    }
    h.run();
    EXPECT_EQ(h.read_file(c.at.value != 0 ? c.name : c.name + "~"), "planted") << what;
    EXPECT_EQ(h.read_file("family.ged"), kGedcom) << what;
    EXPECT_EQ(h.read_file("family.DAT"), data_file()) << what;
  }
}

// Links to a file elsewhere planted as NAME.TMP and FAM.TMP: Esc in pass 3
// leaves both index files, each a file of its own, the linked file as it was.
TEST(FreshOutputs, IndexFilesLinkedElsewhereAreMadeAsFilesOfTheirOwn) {
  TemporaryFolder elsewhere("lumelsewhere");
  const std::filesystem::path notes = elsewhere.path() / "notes.txt";
  const std::string kept = "another user's notes\n";
  std::ofstream(notes, std::ios::binary) << kept;
  Harness h;
  h.write_file("family.ged", kGedcom);
  for (const char* name : {"NAME.TMP", "FAM.TMP"}) {
    std::error_code linked;
    std::filesystem::create_symlink(notes, std::filesystem::path(h.folder()) / name, linked);
    // Windows lets only some users make them, Wine none.
    if (linked) GTEST_SKIP() << "needs symbolic links, which this system does not let the tests make";
  }
  h.any_key();
  type_import(h);
  h.key_when_shown(27, "Creating out.DAT file");
  h.then([&] { EXPECT_EQ(h.text(4, 33, 9), "Main Menu"); });
  h.run();
  for (const char* name : {"NAME.TMP", "FAM.TMP"}) {
    EXPECT_EQ(std::filesystem::symlink_status(std::filesystem::path(h.folder()) / name).type(),
              std::filesystem::file_type::regular)
        << name;
  }
  EXPECT_EQ(h.read_file("NAME.TMP"), "@I1@\r\n1 NAME John /Smith/\r\n@I2@\r\n1 NAME Mary /Jones/\r\n");
  EXPECT_EQ(h.read_file("FAM.TMP"), "@F1@\r\n1 FATH John /Smith/\r\n@I1@\r\n1 MOTH Mary /Jones/\r\n@I2@\r\n0 TRLR\r\n");
  std::ifstream in(notes, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kept);
}

// NAME.TMP and FAM.TMP left by an earlier import are removed and made anew;
// a removal that fails is unrecoverable at a step of its own.
TEST(FreshOutputs, IndexFilesLeftOverAreRemovedBeforeTheyAreCreated) {
  struct Case {
    std::string file;
    ErrorCode fails_with;
    Location at;
  };
  for (const Case& c : std::initializer_list<Case>{{"NAME.TMP", error_code::kNone, Location{0}},
                                                   {"NAME.TMP", error_code::kPathFileAccessError, Location{321}},
                                                   {"FAM.TMP", error_code::kPathFileAccessError, Location{322}}}) {
    const std::string what = c.file + " " + std::to_string(c.fails_with.value);
    Harness h(Harness::Storage::kMemory);
    h.write_file("family.ged", kGedcom);
    h.write_file("NAME.TMP", "@I1@\r\n1 NAME Left /Over/\r\n");
    h.write_file("FAM.TMP", "@F9@\r\n0 TRLR\r\n");
    h.memory()->set_fault([&c](FsOperation op, const std::string& path) {
      return op == FsOperation::kRemove && path == c.file ? c.fails_with : error_code::kNone;
    });
    h.any_key();
    type_import(h);
    h.then([&] {
      if (c.fails_with == error_code::kNone) {
        EXPECT_EQ(h.text(12, 29, 21), "Successful Completion") << what;
        EXPECT_FALSE(h.exists("NAME.TMP")) << what;
        EXPECT_FALSE(h.exists("FAM.TMP")) << what;
        // Nothing of the old index reaches the data file.
        EXPECT_EQ(h.read_file("out.DAT"), clean_import()) << what;
      } else {
        EXPECT_EQ(h.row(15), unrecoverable_row(c.fails_with, c.at)) << what;
      }
    });
    h.any_key();
    h.run();
  }
}

// A GEDCOM line may be up to 1 MiB long; a longer one, or a file of zero
// bytes that never ends a line, ends the import with error 14 where the line
// is read.
TEST(BoundedLines, ALineLongerThanOneMebibyteEndsTheImportWithError14) {
  struct Case {
    std::string what;
    std::string bytes;
    std::string row15;  // empty: the import completes
  };
  const std::string note_at_limit = "1 NOTE " + std::string(kMaxLineLength - 7, 'n');
  ASSERT_EQ(note_at_limit.size(), kMaxLineLength);
  for (const Case& c : std::initializer_list<Case>{
           {"a line of 1 MiB", gedcom({"0 @I1@ INDI", "1 NAME A /B/", "1 BIRT", note_at_limit, "0 TRLR"}), ""},
           {"a line one byte longer", gedcom({"0 @I1@ INDI", "1 NAME A /B/", "1 BIRT", note_at_limit + "n", "0 TRLR"}),
            unrecoverable_row(ErrorCode{14}, Location{306})},
           {"zero bytes without a line end", std::string(3 * kMaxLineLength, '\0'),
            unrecoverable_row(ErrorCode{14}, Location{306})},
       }) {
    Harness h;  // the real file system and its 64 KiB reads
    h.write_file("family.ged", c.bytes);
    h.any_key();
    type_import(h);
    h.then([&] {
      if (c.row15.empty()) {
        EXPECT_EQ(h.text(12, 29, 21), "Successful Completion") << c.what;
      } else {
        EXPECT_EQ(h.row(15), c.row15) << c.what;
      }
    });
    h.any_key();
    h.run();
    EXPECT_EQ(h.text(4, 33, 9), "Main Menu") << c.what;
  }
}

}  // namespace
}  // namespace lum::testing
