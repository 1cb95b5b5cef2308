// Every write and every open of a whole import failed once, each in a run of
// its own: the message, the files deleted or left, and a following import
// in the same run that succeeds.

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fault/fault_plan.h"
#include "platform/screen.h"
#include "support/harness.h"

namespace lum::testing {
namespace {

const std::string kUnrelated = "an unrelated file\r\n";

const std::string kFixture = gedcom({
    "0 HEAD",         "0 @I1@ INDI", "1 NAME John /Smith/",
    "1 SEX M",        "1 BIRT",      "2 DATE 12 MAR 1850",
    "2 PLAC Ashford", "1 DEAT",      "2 DATE 1901",
    "1 FAMS @F1@",    "0 @I2@ INDI", "1 NAME Mary /Jones/",
    "1 SEX F",        "1 CHR",       "2 DATE 1852",
    "1 FAMS @F1@",    "0 @I3@ INDI", "1 NAME Ann /Smith/",
    "1 BIRT",         "2 DATE 1880", "1 NOTE Went to Ohio",
    "1 FAMC @F1@",    "0 @F1@ FAM",  "1 HUSB @I1@",
    "1 WIFE @I2@",    "1 CHIL @I3@", "1 MARR",
    "2 DATE 1875",    "0 TRLR",
});

// The data file of an earlier import under the output's name: it survives
// every failure byte for byte.
const std::string kEarlier = std::string(256, 'e');

void prepare(Harness& h) {
  h.write_file("family.ged", kFixture);
  h.write_file("keep.txt", kUnrelated);
  h.write_file("out.DAT", kEarlier);
}

// Up to the data file name; without it when the GEDCOM file's open fails.
void type_import(Harness& h, bool data_file_name = true) {
  h.keys("1").type("family");
  if (data_file_name) h.type("out");
}

CleanRun clean_import(const std::function<bool(FsOperation)>& chosen) {
  return clean_run(
      chosen, prepare, [](Harness& h) { type_import(h); }, "out.DAT");
}

void expect_following_import_succeeds(Harness& h, const CleanRun& clean, const std::string& what) {
  expect_following_run_succeeds(
      h, [](Harness& again) { type_import(again); }, "out.DAT", clean.output, {"family.ged", "keep.txt", "out.DAT"},
      what);
}

// The cell of the disk-full row for the file whose write failed; the data
// file's temporary file goes with the discarding of the open files.
std::vector<std::string> deleted_after_disk_full(const std::string& failed_path) {
  if (failed_path == "NAME.TMP") return {"NAME.TMP"};
  if (failed_path == "FAM.TMP") return {"FAM.TMP", "NAME.TMP"};
  return {"FAM.TMP", "NAME.TMP"};
}

// A full disk at every write, at the data file's fsync, at the renames that
// give it its name and at the folder's fsync: the earlier data file keeps
// its name and bytes, and no temporary file is left; only a failure after
// the rename finds the new file complete under the name.
TEST(ImportFaults, ADiskFullAtEveryWriteFsyncAndRenameLeavesTheEarlierDataFileAndNoTemporaryFile) {
  const CleanRun clean = clean_import(is_write_sync_or_rename);
  ASSERT_GT(clean.operations.size(), 10u);
  std::set<std::string> failed_files;
  std::set<FsOperation> failed_kinds;
  for (long long k = 1; k <= static_cast<long long>(clean.operations.size()); ++k) {
    const std::string what = "operation " + std::to_string(k);
    Harness h(Harness::Storage::kMemory);
    prepare(h);
    FaultPlan plan(is_write_sync_or_rename, k, error_code::kDiskFull);
    plan.install(*h.memory());
    h.any_key();
    type_import(h);
    h.then([&] {
      expect_message_unless_complete(
          h, plan, "out.DAT", [&] { expect_disk_full_message(h, what); }, what);
    });
    h.any_key();
    h.then([&] {
      ASSERT_TRUE(plan.fired) << what;
      failed_files.insert(plan.failed_path);
      failed_kinds.insert(plan.failed_operation);
      EXPECT_EQ(h.text(4, 33, 9), "Main Menu") << what;
      Files expected{{"family.ged", kFixture}, {"keep.txt", kUnrelated}, {"out.DAT", kEarlier}};
      if (failed_after_rename(plan, "out.DAT")) {
        // The import has succeeded, and deleted its index files as it ends.
        EXPECT_EQ(plan.removed_after, (std::vector<std::string>{"NAME.TMP", "FAM.TMP"})) << what;
        expected["out.DAT"] = clean.output;
        expected["out.DAT~"] = kEarlier;
      } else {
        EXPECT_EQ(plan.removed_after, deleted_after_disk_full(plan.failed_path)) << what;
      }
      EXPECT_EQ(all_files(*h.memory()), expected) << what;
    });
    expect_following_import_succeeds(h, clean, what);
    h.run();
  }
  // The fixture reaches every stage that writes, and every step of the publishing.
  EXPECT_EQ(failed_files, (std::set<std::string>{"", "FAM.TMP", "NAME.TMP", "out.DAT", ".out.DAT.lumtmp-2"}));
  EXPECT_EQ(failed_kinds, (std::set<FsOperation>{FsOperation::kWriteLine, FsOperation::kWriteRecord, FsOperation::kSync,
                                                 FsOperation::kRename}));
}

// Any other failure is unrecoverable: the index files stay as written, and
// the earlier data file keeps its name, whole or nothing, in pass 3 and
// while the data file is published too; no partial data file takes its
// name. A failure after the rename (the folder's fsync) finds the import
// complete.
TEST(ImportFaults, OtherErrorsAtEveryOpenWriteFsyncAndRenameAreUnrecoverable) {
  auto chosen = [](FsOperation op) { return is_open_or_write(op) || is_sync_or_rename(op); };
  const CleanRun clean = clean_import(chosen);
  ASSERT_GT(clean.operations.size(), 15u);
  ASSERT_EQ(clean.operations.front(), std::make_pair(FsOperation::kOpenInput, std::string("family.ged")));
  for (ErrorCode code : {error_code::kDeviceIoError, error_code::kPermissionDenied, error_code::kPathFileAccessError}) {
    for (long long k = 1; k <= static_cast<long long>(clean.operations.size()); ++k) {
      const std::string what = "code " + std::to_string(code.value) + ", operation " + std::to_string(k);
      Harness h(Harness::Storage::kMemory);
      prepare(h);
      FaultPlan plan(chosen, k, code);
      plan.install(*h.memory());
      h.any_key();
      // The first operation opens the GEDCOM file, before the data file is named.
      type_import(h, k > 1);
      h.then([&] {
        expect_message_unless_complete(
            h, plan, "out.DAT", [&] { expect_unrecoverable_message(h, code, what); }, what);
      });
      h.any_key();
      h.then([&] {
        ASSERT_TRUE(plan.fired) << what;
        EXPECT_EQ(h.text(4, 33, 9), "Main Menu") << what;
        Files expected = expected_files_after(plan, "out.DAT");
        if (failed_after_rename(plan, "out.DAT")) {
          EXPECT_EQ(plan.removed_after, (std::vector<std::string>{"NAME.TMP", "FAM.TMP"})) << what;
          expected["out.DAT"] = clean.output;
          expected["out.DAT~"] = kEarlier;
          expected.erase("NAME.TMP");
          expected.erase("FAM.TMP");
        } else {
          // Nothing is deleted by name: what was written up to the failure stays.
          EXPECT_EQ(plan.removed_after, std::vector<std::string>{}) << what;
        }
        EXPECT_EQ(all_files(*h.memory()), expected) << what;
        EXPECT_EQ(h.read_file("family.ged"), kFixture) << what;
        EXPECT_EQ(h.read_file("keep.txt"), kUnrelated) << what;
      });
      expect_following_import_succeeds(h, clean, what);
      h.run();
    }
  }
}

}  // namespace
}  // namespace lum::testing
