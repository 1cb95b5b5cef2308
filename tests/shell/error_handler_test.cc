#include "shell/error_handler.h"

#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "common/disk_full_cleanup.h"
#include "common/locations.h"
#include "shell/file_name_field.h"
#include "support/harness.h"
#include "support/temporary_folder.h"

namespace lum::testing {
namespace {

using R = ResumePoint;

// What each cell of the decision table says: N with its prompt, D, or U.
// Which files D deletes is the job's table (tests/import, tests/export).
std::string cell(const RecoveryPlan& plan) {
  switch (plan.recovery) {
    case Recovery::kUnrecoverable: return "U";
    case Recovery::kNoSuchFile:
      switch (plan.resume) {
        case R::kImportGedcomFilePrompt: return "N:import-gedcom";
        case R::kImportDataFilePrompt: return "N:import-data";
        case R::kExportDataFilePrompt: return "N:export-data";
        case R::kExportGedcomFilePrompt: return "N:export-gedcom";
        case R::kStart: return "N:start?";
      }
      return "N?";
    case Recovery::kDiskFull: return "D";
  }
  return "?";
}

TEST(HandleError, EveryCodeAndStageHasItsCell) {
  const std::vector<std::string> row53 = {"U", "N:import-gedcom", "N:export-data", "U", "U", "U", "N:import-data", "U"};
  const std::vector<std::string> row64 = {"U", "N:import-gedcom", "N:export-data", "N:export-gedcom", "U", "U", "U",
                                          "U"};
  const std::vector<std::string> row76 = {
      "U", "N:import-gedcom", "N:export-data", "N:export-gedcom", "U", "U", "N:import-data", "U"};
  const std::vector<std::string> row61 = {"U", "U", "U", "D", "D", "D", "D", "D"};
  const std::vector<std::string> other(8, "U");
  struct Row {
    ErrorCode code;
    const std::vector<std::string>& cells;
  };
  const std::vector<Row> table = {{ErrorCode{53}, row53},
                                  {ErrorCode{64}, row64},
                                  {ErrorCode{76}, row76},
                                  {ErrorCode{61}, row61},
                                  // A file-size limit and a closed pipe are cleaned up as a full disk.
                                  {ErrorCode{82}, row61},
                                  {ErrorCode{83}, row61},
                                  {ErrorCode{80}, other},
                                  {ErrorCode{81}, other},
                                  {ErrorCode{5}, other},
                                  {ErrorCode{7}, other},
                                  {ErrorCode{52}, other},
                                  {ErrorCode{54}, other},
                                  {ErrorCode{55}, other},
                                  {ErrorCode{57}, other},
                                  {ErrorCode{62}, other},
                                  {ErrorCode{63}, other},
                                  {ErrorCode{67}, other},
                                  {ErrorCode{70}, other},
                                  {ErrorCode{71}, other},
                                  {ErrorCode{72}, other},
                                  {ErrorCode{75}, other},
                                  {ErrorCode{99}, other}};
  for (const Row& row : table) {
    for (int s = 0; s <= static_cast<int>(stage::kImportAssembly); ++s) {
      EXPECT_EQ(cell(plan_recovery(row.code, static_cast<Stage>(s))), row.cells[static_cast<std::size_t>(s)])
          << "code " << row.code.value << ", stage " << s;
    }
  }
}

// A small operation with two prompts, shaped like the export: it proves that
// the handler takes an operation up again at a prompt with its files open,
// and that nothing of a failed step runs after the handler has decided.
class TwoPrompts : public Operation {
 public:
  // Session and log are only borrowed, so both must outlive the operation.
  TwoPrompts(Session& session, std::vector<std::string>& log) : s_(session), log_(log) {}

  void run(ResumePoint from) override {
    log_.push_back(from == R::kStart ? "start" : from == R::kExportDataFilePrompt ? "resume-1" : "resume-2");
    if (from == R::kStart) s_.screen.clear();
    if (from != R::kExportGedcomFilePrompt) {
      s_.screen.locate(4, 1, CursorStyle::kEntry);
      s_.screen.print_line("First name: " + std::string(40, ' '));
      s_.screen.locate(4, 13, CursorStyle::kEntry);
      std::string name = file_name_field(s_) + ".DAT";
      s_.error_stage = stage::kExportOpenDataFile;
      s_.files.open_input(3, name, Location{601});
      log_.push_back("opened " + name);
    }
    log_.push_back(std::string("file 3 open: ") + (s_.files.is_open(3) ? "yes" : "no"));
    s_.screen.locate(5, 1, CursorStyle::kEntry);
    s_.screen.print_line("Second name: " + std::string(40, ' '));
    s_.screen.locate(5, 14, CursorStyle::kEntry);
    output_ = file_name_field(s_) + ".GED";
    s_.error_stage = stage::kExportWriteGedcom;
    s_.files.open_staged_output(1, output_, Location{602});
    log_.push_back("created " + output_);
    s_.files.write_line(1, "0 HEAD", Location{603});
    if (fail_with_) throw ProgramError{fail_with_, Location{604}};
    s_.files.publish(1, Location{605});
    return_to_menu();
  }
  JobResult clean_up_after_disk_full(Stage) override { return delete_after_disk_full(s_.files, {output_}); }

  ErrorCode fail_with_;

 private:
  Session& s_;
  std::vector<std::string>& log_;
  std::string output_;
};

// Puts TwoPrompts in the place of the export, so "2" at the main menu starts it. The factory
// captures `this` to reach the log, so a probe has to stay at the address where it was built.
struct ProbeHarness : Harness {
  explicit ProbeHarness(Storage storage = Storage::kTemporaryFolder, ErrorCode fail_with = {}) : Harness(storage) {
    operations.export_gedcom = [this, fail_with](Session& s) {
      auto op = std::make_unique<TwoPrompts>(s, log);
      op->fail_with_ = fail_with;
      return op;
    };
  }
  std::vector<std::string> log;
};

TEST(HandleError, NoSuchFileShowsItsBlockAndResumesAtThePrompt) {
  ProbeHarness h;
  h.write_file("real.DAT", "x");
  h.any_key().keys("2").type("missing").then([&] {
    EXPECT_EQ(h.text(7, 25, 31), "No such file or directory found");
    EXPECT_EQ(h.text(8, 20, 44), "Please enter the path and file name, such as");
    EXPECT_EQ(h.text(9, 32, 16), "c:\\lumdata\\smith");
    EXPECT_EQ(h.text(10, 27, 25), "Press any key to continue");
    EXPECT_EQ(h.screen().cursor_style(), CursorStyle::kWaiting);
  });
  h.any_key().then([&] {
    for (int r = 7; r <= 10; ++r) EXPECT_EQ(h.row(r), "") << r;
    EXPECT_EQ(h.row(4), "First name:");  // asked again, the field empty
  });
  h.type("real").type("nodir\\out").any_key().type("out");
  h.run();
  EXPECT_EQ(h.log, (std::vector<std::string>{"start", "resume-1", "opened real.DAT", "file 3 open: yes", "resume-2",
                                             "file 3 open: yes", "created out.GED"}));
  EXPECT_TRUE(h.exists("out.GED"));
}

TEST(HandleError, DiskFullDeletesTheFilesOfItsCellAndReturnsToTheMenu) {
  // A file-size limit and a closed pipe in the same place, in their own words.
  for (const auto& [code, message] : std::initializer_list<std::pair<ErrorCode, std::string>>{
           {error_code::kDiskFull, "The disk is full, please provide more room for the conversion file."},
           {error_code::kFileTooLarge, "The file is too large for the system's file-size limit."},
           {error_code::kPipeClosed, "The pipe the conversion wrote to was closed."}}) {
    // A copy: clang 14 lets no lambda capture a structured binding.
    const std::string words = message;
    ProbeHarness h(Harness::Storage::kTemporaryFolder, code);
    h.write_file("real.DAT", "x");
    h.write_file("NAME.TMP", "keep: not in this cell");
    h.any_key().keys("2").type("real").type("out").then([&] {
      EXPECT_EQ(h.row(11), std::string(5, ' ') + words);
      EXPECT_EQ(h.text(12, 27, 25), "Press any key to continue");
      // Only its temporary file was written, which goes with the cleanup.
      EXPECT_FALSE(h.exists("out.GED"));
      EXPECT_TRUE(stages_output(getpid(), std::filesystem::path(h.folder()) / "out.GED"));
    });
    h.any_key().then([&] { EXPECT_EQ(h.text(4, 33, 9), "Main Menu"); });
    h.run();
    EXPECT_FALSE(h.exists("out.GED"));
    EXPECT_EQ(leftover_temporary_files(h.folder()), std::vector<std::string>{});
    EXPECT_TRUE(h.exists("NAME.TMP"));
    EXPECT_TRUE(h.exists("real.DAT"));
  }
}

// An operation whose job leaves NAME.TMP to delete after a full disk.
struct DeletesNameIndex : Operation {
  explicit DeletesNameIndex(Session& s) : s_(s) {}
  void run(ResumePoint) override {}
  JobResult clean_up_after_disk_full(Stage stage) override {
    last_stage = stage;
    return delete_after_disk_full(s_.files, {"NAME.TMP"});
  }
  Session& s_;
  Stage last_stage = Stage::kNone;
};

TEST(HandleError, DiskFullCleanupIsTheOperationsAfterTheMessageAndSurvivesAFailingDelete) {
  {
    Harness h(Harness::Storage::kMemory);
    h.write_file("NAME.TMP", "x");
    h.keys(" ").then([&] { EXPECT_TRUE(h.exists("NAME.TMP")); });  // still there while the message shows
    Session session = h.session();
    DeletesNameIndex operation(session);
    session.error_stage = stage::kImportFamilyIndex;
    EXPECT_THROW(handle_error(session, &operation, ProgramError{error_code::kDiskFull, Location{1}}), ReturnToMenu);
    EXPECT_FALSE(h.exists("NAME.TMP"));
    EXPECT_EQ(operation.last_stage, stage::kImportFamilyIndex);
    EXPECT_EQ(session.error_stage, stage::kNone);
  }

  Harness h(Harness::Storage::kMemory);
  h.write_file("NAME.TMP", "x");
  h.memory()->set_fault([](FsOperation op, const std::string&) {
    return op == FsOperation::kRemove ? error_code::kPermissionDenied : error_code::kNone;
  });
  h.keys("  ");
  Session session = h.session();
  DeletesNameIndex operation(session);
  session.error_stage = stage::kImportNameIndex;
  EXPECT_THROW(handle_error(session, &operation, ProgramError{error_code::kDiskFull, Location{1}}), ReturnToMenu);
  EXPECT_EQ(h.row(15), "                   Unrecoverable error # 70  on line  110");
  EXPECT_TRUE(h.keyboard().empty());  // both messages were shown, each once
}

TEST(HandleError, UnrecoverableShowsCodeAndLocationAndLeavesNoPartialOutput) {
  // The error is thrown at location 604, while file 1 is staged and file 3 open; the message has
  // to carry exactly that code and location.
  ProbeHarness h(Harness::Storage::kTemporaryFolder, error_code::kInputPastEndOfFile);
  h.write_file("real.DAT", "x");
  h.any_key().keys("2").type("real").type("out").then([&] {
    EXPECT_EQ(h.text(15, 20, 40), "Unrecoverable error # 62  on line  604  ");  // the row is blank after it
    EXPECT_EQ(h.text(16, 27, 25), "Press any key to continue");
    EXPECT_EQ(h.screen().cursor_style(), CursorStyle::kWaiting);
  });
  h.any_key().then([&] { EXPECT_EQ(h.text(4, 33, 9), "Main Menu"); });
  h.run();
  // The output never took its name; the reset removed its temporary file.
  EXPECT_FALSE(h.exists("out.GED"));
  EXPECT_EQ(leftover_temporary_files(h.folder()), std::vector<std::string>{});
}

TEST(HandleError, AnErrorAtStageZeroIsUnrecoverable) {
  Harness h;
  h.keys(" ");
  Session session = h.session();
  // The first column of the table again, this time through handle_error: at stage 0 even a missing
  // file has no prompt to go back to. Nothing is resumed or cleaned up, so a null operation will
  // do.
  EXPECT_THROW(handle_error(session, nullptr, ProgramError{error_code::kFileNotFound, Location{5}}), ReturnToMenu);
  EXPECT_EQ(h.text(15, 20, 21), "Unrecoverable error #");
}

}  // namespace
}  // namespace lum::testing
