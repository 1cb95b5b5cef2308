#include "import/import_job.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error_stage.h"
#include "common/locations.h"
#include "datafile/family_data_file.h"
#include "datafile/record.h"
#include "support/harness.h"
#include "support/memory_file_system.h"
#include "support/progress_recorder.h"

// The import job on its own: no screen, no keyboard, a fake file system and
// a listener that writes down what it hears.

namespace lum::testing {
namespace {

const std::string kGedcom =
    gedcom({"0 HEAD", "0 @I1@ INDI", "1 NAME Ann /Lee/", "1 BIRT", "2 DATE 1 JAN 1900", "0 @I2@ INDI",
            "1 NAME Bob /Lee/", "0 @F1@ FAM", "1 HUSB @I2@", "1 WIFE @I1@", "0 TRLR"});
constexpr long long kLines = 11;  // each pass polls once per line

// Member order matters: files refers to fs, and job to files and progress, so each must be built
// before its user and destroyed after it.
struct JobRun {
  MemoryFileSystem fs;
  FileTable files{fs};
  ProgressRecorder progress;
  ImportJob job{files, progress};
  // cancel_at is the number of the poll, counted from 1 over all passes, at which the listener
  // cancels; with 0 the job runs to its end.
  explicit JobRun(long long cancel_at = 0) : progress(cancel_at) {
    fs.set_file("family.ged", kGedcom);
    files.use_system_paths();
  }
  // Runs the steps in their required order and stops at the first that is not done, so the caller
  // sees that step's own result, whether failed, cancelled or busy.
  JobResult all() {
    JobResult r = job.open_gedcom_file("family.ged");
    if (r.done()) r = job.prepare_data_file("out.DAT");
    if (r.done()) r = job.convert();
    return r;
  }
};

TEST(ImportJob, CompletesWithItsCountsAndTellsEachPass) {
  JobRun run;
  JobResult r = run.all();
  ASSERT_EQ(r.end, JobEnd::kDone);
  EXPECT_EQ(run.job.counts().names, 2);
  EXPECT_EQ(run.job.counts().families, 1);
  EXPECT_EQ(run.job.counts().records, 3);  // Bob, without events, has his PERSON record
  EXPECT_EQ(run.progress.events, (std::vector<std::string>{"names", "families", "data file out.DAT"}));
  EXPECT_EQ(run.progress.counts(), (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(run.progress.last_expected, 3);
  EXPECT_EQ(run.progress.polls(), 3 * kLines);
  EXPECT_EQ(run.fs.file("out.DAT").size(), 4 * kRecordLength);
  EXPECT_FALSE(run.fs.has_file("NAME.TMP"));
  EXPECT_FALSE(run.fs.has_file("FAM.TMP"));
  EXPECT_FALSE(run.fs.folder_locked());  // given up once the index files are gone
  for (int n = 1; n <= FileTable::kMaxFiles; ++n) EXPECT_FALSE(run.files.is_open(n));
}

TEST(ImportJob, ACancellationInEachPassCleansUpAsEscDoes) {
  struct Case {
    const char* what;
    long long poll;
    // Compared as an ordered list, with upper-case names before lower-case ones.
    std::vector<std::string> left;
  };
  // With 11 lines a pass, poll 1 is the first line of pass 1, poll 12 the first of pass 2, poll 23
  // the first of pass 3 and poll 33 the last of all. The interrupted pass's own output must be
  // gone, while index files of completed passes stay.
  for (const Case& c : std::initializer_list<Case>{
           {"pass 1", 1, {"family.ged"}},
           {"pass 2", kLines + 1, {"NAME.TMP", "family.ged"}},
           {"pass 3", 2 * kLines + 1, {"FAM.TMP", "NAME.TMP", "family.ged"}},
           {"pass 3, last line", 3 * kLines, {"FAM.TMP", "NAME.TMP", "family.ged"}},
       }) {
    JobRun run(c.poll);
    EXPECT_EQ(run.all().end, JobEnd::kCancelled) << c.what;
    EXPECT_EQ(run.fs.file_names(), c.left) << c.what;
    for (int n = 1; n <= FileTable::kMaxFiles; ++n) EXPECT_FALSE(run.files.is_open(n)) << c.what;
  }
}

TEST(ImportJob, EachFailureIsAResultWithItsStageFileAndStep) {
  struct Case {
    const char* what;
    FsOperation op;
    std::string path;
    ErrorCode code;
    Stage stage;
    std::string action;
    Location at;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"GEDCOM file", FsOperation::kOpenInput, "family.ged", error_code::kFileNotFound, stage::kImportOpenGedcom,
            "open", loc::kImportOpenGedcom},
           {"trial creation", FsOperation::kOpenOutput, "out.DAT", error_code::kPathNotFound, stage::kImportDataFile,
            "create", loc::kImportTrialCreate},
           {"NAME.TMP", FsOperation::kWriteLine, "NAME.TMP", error_code::kDiskFull, stage::kImportNameIndex, "write",
            loc::kNameIndexWriteXref},
           {"FAM.TMP", FsOperation::kWriteLine, "FAM.TMP", error_code::kDiskFull, stage::kImportFamilyIndex, "write",
            loc::kFamilyIndexWriteFamily},
           {"data file", FsOperation::kWriteRecord, "out.DAT", error_code::kDiskFull, stage::kImportAssembly, "write",
            loc::kAssemblyFirstHeader},
       }) {
    JobRun run;
    run.fs.set_fault([&c](FsOperation op, const std::string& path) {
      return op == c.op && path == c.path ? c.code : error_code::kNone;
    });
    JobResult r = run.all();
    ASSERT_EQ(r.end, JobEnd::kFailed) << c.what;
    EXPECT_EQ(r.failure.code, c.code) << c.what;
    EXPECT_EQ(r.failure.location, c.at) << c.what;
    EXPECT_EQ(r.failure.stage, c.stage) << c.what;
    EXPECT_EQ(r.failure.file, c.path) << c.what;
    EXPECT_EQ(r.failure.action, c.action) << c.what;
    EXPECT_EQ(r.failure.reason, error_code_name(c.code)) << c.what;  // the fake has no words of the system's
  }
}

TEST(ImportJob, AFullDiskLeavesItsStagesFilesToDelete) {
  JobRun run;
  // Asked before anything has run, so the names follow from the stage alone and not from files
  // that exist.
  EXPECT_TRUE(run.job.files_after_disk_full(stage::kImportOpenGedcom).empty());
  EXPECT_EQ(run.job.files_after_disk_full(stage::kImportNameIndex), (std::vector<std::string>{"NAME.TMP"}));
  EXPECT_EQ(run.job.files_after_disk_full(stage::kImportFamilyIndex),
            (std::vector<std::string>{"FAM.TMP", "NAME.TMP"}));
  run.fs.set_fault([](FsOperation op, const std::string& path) {
    return op == FsOperation::kWriteRecord && path == "out.DAT" ? error_code::kDiskFull : error_code::kNone;
  });
  JobResult r = run.all();
  ASSERT_EQ(r.end, JobEnd::kFailed);
  // The data file's temporary file goes with the discarding of the files.
  EXPECT_EQ(run.job.files_after_disk_full(r.failure.stage), (std::vector<std::string>{"FAM.TMP", "NAME.TMP"}));
  run.fs.set_fault({});
  EXPECT_EQ(run.job.clean_up_after_disk_full(r.failure.stage).end, JobEnd::kDone);
  // No out.DAT either: the failed conversion never gave the data file its name.
  EXPECT_EQ(run.fs.file_names(), (std::vector<std::string>{"family.ged"}));

  // A deletion that fails is the clean-up's own failure.
  JobRun second;
  // The clean-up needs no earlier run of this job; a file of the expected name is enough.
  second.fs.set_file("NAME.TMP", "x");
  second.fs.set_fault([](FsOperation op, const std::string&) {
    return op == FsOperation::kRemove ? error_code::kPermissionDenied : error_code::kNone;
  });
  JobResult cleanup = second.job.clean_up_after_disk_full(stage::kImportNameIndex);
  ASSERT_EQ(cleanup.end, JobEnd::kFailed);
  EXPECT_EQ(cleanup.failure.code, error_code::kPermissionDenied);
  EXPECT_EQ(cleanup.failure.location, loc::kDiskFullCleanup);
  EXPECT_EQ(cleanup.failure.file, "NAME.TMP");
}

TEST(ImportJob, AFailedStepIsTakenUpAgainWithEverythingElseAsItWas) {
  JobRun run;
  EXPECT_EQ(run.job.open_gedcom_file("missing.ged").end, JobEnd::kFailed);
  ASSERT_TRUE(run.job.open_gedcom_file("family.ged").done());
  JobResult r = run.job.prepare_data_file("no/such/out.DAT");
  ASSERT_EQ(r.end, JobEnd::kFailed);
  EXPECT_EQ(r.failure.code, error_code::kPathNotFound);
  EXPECT_TRUE(run.files.is_open(1));  // the GEDCOM file stays open
  ASSERT_TRUE(run.job.prepare_data_file("out.DAT").done());
  EXPECT_TRUE(run.job.convert().done());
  EXPECT_EQ(run.fs.file("out.DAT").size(), 4 * kRecordLength);
}

TEST(ImportJob, ABusyFolderChangesNothingAndCanBeTriedAgain) {
  JobRun run;
  run.fs.set_file("out.DAT", "old");
  std::unique_ptr<FolderLock> other;
  // Another holder takes the lock on the folder that plain names such as out.DAT belong to; it
  // lasts as long as this pointer owns it.
  ASSERT_EQ(run.fs.lock_folders({""}, other), error_code::kNone);
  ASSERT_TRUE(run.job.open_gedcom_file("family.ged").done());
  EXPECT_EQ(run.job.prepare_data_file("out.DAT").end, JobEnd::kFolderBusy);
  EXPECT_EQ(run.fs.file("out.DAT"), "old");
  EXPECT_FALSE(run.fs.has_file("out.DAT~"));
  other.reset();
  ASSERT_TRUE(run.job.prepare_data_file("out.DAT").done());
  // Preparation takes the lock and keeps it for the conversion that follows.
  EXPECT_TRUE(run.fs.folder_locked());
  EXPECT_EQ(run.fs.file("out.DAT"), "old");  // until the new one is complete
  EXPECT_TRUE(run.job.convert().done());
  EXPECT_EQ(run.fs.file("out.DAT~"), "old");
}

// The data file of a run without a failure.
std::string clean_data_file() {
  JobRun run;
  EXPECT_TRUE(run.all().done());
  return run.fs.file("out.DAT");
}

// Whole or nothing: a failure that nothing recovers from, in pass 3, leaves
// the earlier data file at its name and no partial one (the index files
// stay). A failure once the data file has its name (the folder's fsync,
// removing an index file) finds the import complete, told as a warning.
TEST(ImportJob, APass3FailureKeepsTheEarlierFileAndALaterOneIsAWarning) {
  struct Case {
    const char* what;
    FsOperation operation;
    std::string path;
    bool done;
  };
  for (const Case& c : {Case{"read in pass 3", FsOperation::kReadLine, "family.ged", false},
                        Case{"the folder's fsync", FsOperation::kSync, "", true},
                        Case{"removing FAM.TMP", FsOperation::kRemove, "FAM.TMP", true}}) {
    JobRun run;
    run.fs.set_file("out.DAT", "old");
    bool pass_3 = false;
    run.fs.set_fault([&](FsOperation op, const std::string& path) {
      if (op == FsOperation::kOpenRecords) pass_3 = true;
      return pass_3 && op == c.operation && path == c.path ? error_code::kDeviceIoError : error_code::kNone;
    });
    JobResult r = run.all();
    run.files.close_all_quietly();  // as either front end does after a failure
    if (!c.done) {
      ASSERT_EQ(r.end, JobEnd::kFailed) << c.what;
      EXPECT_EQ(r.failure.code, error_code::kDeviceIoError) << c.what;
      EXPECT_EQ(r.failure.stage, stage::kImportAssembly) << c.what;
      EXPECT_EQ(run.fs.file("out.DAT"), "old") << c.what;
      EXPECT_FALSE(run.fs.has_file("out.DAT~")) << c.what;
      EXPECT_TRUE(run.fs.has_file("NAME.TMP")) << c.what;
      EXPECT_TRUE(run.fs.has_file("FAM.TMP")) << c.what;
      EXPECT_EQ(run.progress.warnings, std::vector<std::string>{}) << c.what;
    } else {
      ASSERT_EQ(r.end, JobEnd::kDone) << c.what;
      EXPECT_EQ(run.fs.file("out.DAT"), clean_data_file()) << c.what;
      EXPECT_EQ(run.fs.file("out.DAT~"), "old") << c.what;
      ASSERT_EQ(run.progress.warnings.size(), 1u) << c.what;
      EXPECT_NE(run.progress.warnings[0].find("Device I/O error"), std::string::npos) << run.progress.warnings[0];
      EXPECT_FALSE(run.fs.folder_locked()) << c.what;
    }
    for (const std::string& name : run.fs.file_names()) EXPECT_EQ(name.find(".lumtmp-"), std::string::npos) << name;
  }
}

// An input changed while the job ran explains the failure that followed it.
TEST(ImportJob, AnInputChangedDuringTheRunIsTheFailureToldAndWritesNoOutput) {
  JobRun run;
  run.fs.set_file("out.DAT", "old");
  bool changed = false;
  run.fs.set_fault([&](FsOperation op, const std::string& path) {
    // The fault hook serves only as a signal here: when pass 2 creates FAM.TMP, pass 1 has already
    // read the input. One line is appended, once, and no error is injected, so the failure has to
    // come from the job's own check.
    if (op == FsOperation::kOpenOutput && path == "FAM.TMP" && !changed) {
      changed = true;
      run.fs.contents("family.ged") += "0 @I9@ INDI\r\n";
    }
    return error_code::kNone;
  });
  JobResult r = run.all();
  ASSERT_EQ(r.end, JobEnd::kFailed);
  EXPECT_EQ(r.failure.code, error_code::kInputChanged);
  EXPECT_EQ(run.fs.file("out.DAT"), "old");
  EXPECT_FALSE(run.fs.has_file("out.DAT~"));
}

}  // namespace
}  // namespace lum::testing
