#include "export/export_job.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error_stage.h"
#include "common/locations.h"
#include "import/import_job.h"
#include "platform/clock.h"
#include "support/harness.h"
#include "support/memory_file_system.h"
#include "support/progress_recorder.h"

// The export job on its own: no screen, no keyboard.

namespace lum::testing {
namespace {

// A data file of two event records, made by the import job.
std::string small_data_file() {
  MemoryFileSystem fs;
  fs.set_file("f.ged", gedcom({"0 HEAD", "0 @I1@ INDI", "1 NAME Ann /Lee/", "1 BIRT", "1 DEAT", "0 TRLR"}));
  FileTable files(fs);
  ProgressRecorder progress;
  ImportJob job(files, progress);
  EXPECT_TRUE(job.open_gedcom_file("f.ged").done());
  EXPECT_TRUE(job.prepare_data_file("f.DAT").done());
  EXPECT_TRUE(job.convert().done());
  return fs.file("f.DAT");
}

struct JobRun {
  MemoryFileSystem fs;
  FileTable files{fs};
  FixedClock clock{Date{1992, 3, 5}};
  ProgressRecorder progress;
  ExportJob job{files, clock, progress};
  explicit JobRun(long long cancel_at = 0) : progress(cancel_at) { fs.set_file("in.DAT", small_data_file()); }
  JobResult all() {
    JobResult r = job.open_data_file("in.DAT");
    if (r.done()) r = job.create_gedcom_file("out.GED");
    if (r.done()) r = job.convert();
    return r;
  }
};

TEST(ExportJob, CompletesWithTheTrailerWrittenAndEveryFileClosed) {
  JobRun run;
  ASSERT_EQ(run.all().end, JobEnd::kDone);
  EXPECT_EQ(run.job.counts().records, 2);
  EXPECT_EQ(run.progress.events, (std::vector<std::string>{"export in.DAT out.GED 2"}));
  EXPECT_EQ(run.progress.counts(), (std::vector<std::int64_t>{1, 2}));
  const std::string& out = run.fs.file("out.GED");
  EXPECT_EQ(out.substr(out.size() - 8), "0 TRLR\r\n");
  EXPECT_NE(out.find("1 DATE 03-05-1992\r\n"), std::string::npos);
  for (int n = 1; n <= FileTable::kMaxFiles; ++n) EXPECT_FALSE(run.files.is_open(n));
}

TEST(ExportJob, ACancellationDeletesTheGedcomFile) {
  // Poll 1 is the character set's read, the last one the record loop's.
  for (long long poll : {1, 2, 3}) {
    JobRun run(poll);
    EXPECT_EQ(run.all().end, JobEnd::kCancelled) << poll;
    EXPECT_EQ(run.fs.file_names(), (std::vector<std::string>{"in.DAT"})) << poll;
  }
}

TEST(ExportJob, FailuresAreResultsAndAFullDiskLeavesTheEarlierGedcomFile) {
  JobRun missing;
  JobResult r = missing.job.open_data_file("none.DAT");
  ASSERT_EQ(r.end, JobEnd::kFailed);
  EXPECT_EQ(r.failure.stage, stage::kExportOpenDataFile);
  EXPECT_EQ(r.failure.file, "none.DAT");
  EXPECT_EQ(r.failure.action, "open");
  // Taken up again with another name.
  EXPECT_TRUE(missing.job.open_data_file("in.DAT").done());

  JobRun full;
  full.fs.set_file("out.GED", "earlier");
  full.fs.set_fault([](FsOperation op, const std::string&) {
    return op == FsOperation::kWriteLine ? error_code::kDiskFull : error_code::kNone;
  });
  r = full.all();
  ASSERT_EQ(r.end, JobEnd::kFailed);
  EXPECT_EQ(r.failure.code, error_code::kDiskFull);
  EXPECT_EQ(r.failure.location, loc::kExportWriteHead);
  EXPECT_EQ(r.failure.stage, stage::kExportWriteGedcom);
  // The GEDCOM file's temporary file goes with the discarding of the files;
  // the name keeps the earlier file.
  EXPECT_EQ(full.job.files_after_disk_full(r.failure.stage), (std::vector<std::string>{}));
  EXPECT_TRUE(full.job.clean_up_after_disk_full(r.failure.stage).done());
  EXPECT_EQ(full.fs.file_names(), (std::vector<std::string>{"in.DAT", "out.GED"}));
  EXPECT_EQ(full.fs.file("out.GED"), "earlier");
}

// Asked to, the job refuses a file that is no data file before it writes
// anything, and warns of a partial last record.
TEST(ExportJob, RefusesAFileThatIsNoDataFileAndWarnsOfAPartialRecord) {
  MemoryFileSystem fs;
  FileTable files(fs);
  FixedClock clock(Date{1992, 3, 5});
  ProgressRecorder progress;
  ExportOptions options;
  options.refuse_other_files = true;
  fs.set_file("words.DAT", std::string(300, 'x'));
  ExportJob job(files, clock, progress, options);
  JobResult r = job.open_data_file("words.DAT");
  ASSERT_EQ(r.end, JobEnd::kRefused);
  EXPECT_EQ(r.refusal.rfind("words.DAT: not a family data file", 0), 0u) << r.refusal;

  struct Warnings : ProgressRecorder {
    void warning(std::string_view text) override { told.emplace_back(text); }
    std::vector<std::string> told;
  } warnings;
  fs.set_file("partial.DAT", small_data_file() + "xy");
  FileTable other_files(fs);  // the refused file stays open in the first table
  ExportJob second(other_files, clock, warnings, options);
  ASSERT_TRUE(second.open_data_file("partial.DAT").done());
  ASSERT_EQ(warnings.told.size(), 1u);
  EXPECT_EQ(warnings.told[0].rfind("partial.DAT: ", 0), 0u) << warnings.told[0];
}

}  // namespace
}  // namespace lum::testing
