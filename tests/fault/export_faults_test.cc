// Every write and every open of a whole export failed once, each in a run of
// its own: the message, the GEDCOM file deleted or left, the data file
// untouched, and a following export in the same run that succeeds.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "export/export_fixtures.h"
#include "fault/fault_plan.h"
#include "platform/screen.h"
#include "support/harness.h"

namespace lum::testing {
namespace {

const std::string kUnrelated = "an unrelated file\r\n";

const std::string& data_file() {
  static const std::string bytes = data_file_bytes(
      " 4",
      {{.name = "Smith, John", .sex = "M", .type = "BIRTH", .date = "12 MAR 1850", .place = "Ashford"},
       {.name = "Smith, John", .sex = "M", .type = "DEATH", .date = "1901"},
       {.name = "Smith, John", .sex = "M", .type = "MARRIAGE", .date = "1875", .relatives = "S-Jones, Mary"},
       {.name = "Smith, Ann", .type = "BIRTH", .relatives = "F-Smith, John   M-Jones, Mary", .note = "Went to Ohio"}});
  return bytes;
}

// The GEDCOM file of an earlier export under the output's name: it
// survives every failure byte for byte.
const std::string kEarlier = "0 HEAD\r\n0 TRLR\r\n";

void prepare(Harness& h) {
  h.write_file("family.DAT", data_file());
  h.write_file("keep.txt", kUnrelated);
  h.write_file("out.GED", kEarlier);
}

// Up to the GEDCOM file name; without it when an open of the data file fails.
void type_export(Harness& h, bool gedcom_name = true) {
  h.keys("2").type("family");
  if (gedcom_name) h.type("out");
}

CleanRun clean_export(const std::function<bool(FsOperation)>& chosen) {
  return clean_run(
      chosen, prepare, [](Harness& h) { type_export(h); }, "out.GED");
}

void expect_following_export_succeeds(Harness& h, const CleanRun& clean, const std::string& what) {
  expect_following_run_succeeds(
      h, [](Harness& again) { type_export(again); }, "out.GED", clean.output, {"family.DAT", "keep.txt", "out.GED"},
      what);
}

void expect_inputs_unchanged(Harness& h, const std::string& what) {
  EXPECT_EQ(h.read_file("family.DAT"), data_file()) << what;
  EXPECT_EQ(h.read_file("keep.txt"), kUnrelated) << what;
}

// A full disk at every write, at the fsync, at the renames and at the
// folder's fsync: the earlier GEDCOM file keeps its name and bytes and no
// temporary file is left, unless the failure came after the rename: the
// export has then succeeded.
TEST(ExportFaults, ADiskFullAtEveryWriteFsyncAndRenameLeavesTheEarlierGedcomFileAndNoTemporaryFile) {
  const CleanRun clean = clean_export(is_write_sync_or_rename);
  ASSERT_GT(clean.operations.size(), 20u);
  const long long operations = static_cast<long long>(clean.operations.size());
  for (long long k = 1; k <= operations; ++k) {
    const std::string what = "operation " + std::to_string(k);
    Harness h(Harness::Storage::kMemory);
    prepare(h);
    FaultPlan plan(is_write_sync_or_rename, k, error_code::kDiskFull);
    plan.install(*h.memory());
    h.any_key();
    type_export(h);
    h.then([&] {
      expect_message_unless_complete(
          h, plan, "out.GED", [&] { expect_disk_full_message(h, what); }, what);
    });
    h.any_key();
    h.then([&] {
      ASSERT_TRUE(plan.fired) << what;
      EXPECT_EQ(h.text(4, 33, 9), "Main Menu") << what;
      EXPECT_EQ(plan.removed_after, std::vector<std::string>{}) << what;
      Files expected{{"family.DAT", data_file()}, {"keep.txt", kUnrelated}, {"out.GED", kEarlier}};
      if (failed_after_rename(plan, "out.GED")) {
        expected["out.GED"] = clean.output;
        expected["out.GED~"] = kEarlier;
      }
      EXPECT_EQ(all_files(*h.memory()), expected) << what;
      expect_inputs_unchanged(h, what);
    });
    expect_following_export_succeeds(h, clean, what);
    h.run();
  }
}

// Any other failure is unrecoverable and leaves no part of the GEDCOM file:
// the earlier one keeps its name.
TEST(ExportFaults, OtherErrorsAtEveryOpenWriteFsyncAndRenameAreUnrecoverableAndLeaveTheEarlierFile) {
  auto chosen = [](FsOperation op) { return is_open_or_write(op) || is_sync_or_rename(op); };
  const CleanRun clean = clean_export(chosen);
  ASSERT_GT(clean.operations.size(), 20u);
  const long long operations = static_cast<long long>(clean.operations.size());
  for (ErrorCode code : {error_code::kDeviceIoError, error_code::kPermissionDenied, error_code::kPathFileAccessError}) {
    for (long long k = 1; k <= operations; ++k) {
      const std::string what = "code " + std::to_string(code.value) + ", operation " + std::to_string(k);
      const std::string& path = clean.operations[static_cast<std::size_t>(k - 1)].second;
      Harness h(Harness::Storage::kMemory);
      prepare(h);
      FaultPlan plan(chosen, k, code);
      plan.install(*h.memory());
      h.any_key();
      // The data file's opens come before the GEDCOM file is named.
      type_export(h, path != "family.DAT");
      h.then([&] {
        expect_message_unless_complete(
            h, plan, "out.GED", [&] { expect_unrecoverable_message(h, code, what); }, what);
      });
      h.any_key();
      h.then([&] {
        ASSERT_TRUE(plan.fired) << what;
        EXPECT_EQ(h.text(4, 33, 9), "Main Menu") << what;
        EXPECT_EQ(plan.removed_after, std::vector<std::string>{}) << what;
        Files expected = expected_files_after(plan, "out.GED");
        if (failed_after_rename(plan, "out.GED")) {
          expected["out.GED"] = clean.output;
          expected["out.GED~"] = kEarlier;
        }
        EXPECT_EQ(all_files(*h.memory()), expected) << what;
        expect_inputs_unchanged(h, what);
      });
      expect_following_export_succeeds(h, clean, what);
      h.run();
    }
  }
}

}  // namespace
}  // namespace lum::testing
