#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datafile/family_data_file.h"
#include "datafile/record.h"
#include "import/index_passes.h"
#include "support/command_output.h"
#include "support/harness.h"
#include "support/progress_recorder.h"
#include "support/real_gedcom_files.h"

namespace lum::testing {
namespace {

// The lines joined with the given line end after each.
std::string joined(const std::vector<std::string>& lines, std::string_view end = "\r\n") {
  std::string text;
  // The end follows the last line too, so a text that must stop without one is written out as a
  // literal instead.
  for (const std::string& line : lines) {
    text += line;
    text += end;
  }
  return text;
}

// Menu choice 1 with the GEDCOM file "family" and the data file "out".
Harness& start_import(Harness& h, std::string_view data_name = "out") {
  // This only queues the keys. The caller may add more keys or checks before it calls run(), and
  // the GEDCOM file must be in place by then under a name that matches "family.ged" apart from
  // case.
  h.any_key().keys("1").type("family").type(data_name);
  return h;
}

struct IndexFiles {
  std::string names;
  std::string families;
};

// Imports up to the first line of pass 3, where Esc leaves both index files.
IndexFiles index_files_of(std::string_view gedcom_text) {
  Harness h(Harness::Storage::kMemory);
  h.write_file("family.ged", gedcom_text);
  // Stopping exactly here matters: a completed import deletes both index files, and Esc during
  // pass 2 deletes FAM.TMP. Once pass 3 has begun, Esc removes only the data file, so both can
  // still be read, and the check on out.DAT confirms that the stop came in that pass.
  start_import(h).key_when_shown(27, "Creating out.DAT file");
  h.run();
  EXPECT_FALSE(h.exists("out.DAT"));
  return {h.read_file("NAME.TMP"), h.read_file("FAM.TMP")};
}

// Each oddity here has a counterpart in the expected index files. The lower-case "indi" gives no
// cross-reference line although its name is still kept, indented lines and trailing blanks are
// trimmed, @I9@ does not exist, and the person after "0 TRLR" must not appear. The 7 names and 2
// families are also the numbers expected on the screen, so a line added here changes several
// tests.
const std::vector<std::string> kFamilyLines = {
    "0 HEAD",
    "1 SOUR X",
    "0 @SUB1@ SUBM",
    "1 NAME Submitter /Person/",
    "0 @I1@ INDI",
    "1 NAME John /Smith/",
    "1 NAME Johnny /Smith/",
    "1 BIRT",
    "2 DATE 1 JAN 1900",
    "1 CHRA",
    "0 @I2@ INDI",
    "1 NAME Mary /Jones/",
    "1 DEAT",
    "1 BURI",
    "0 @I3@ indi",
    "1 NAME Lower /Case/",
    "  0 @I4@ INDI",
    "    1 NAME Indented /Person/",
    "0 @I5@ INDI \t",
    "1 NAME Trailing /Blank/ ",
    "1 CHR",
    "0 @F1@ FAM",
    "1 HUSB @I1@",
    "1 WIFE @I2@",
    "1 MARR",
    "0 @F2@ FAM ",
    "1 HUSB @I5@",
    "1 WIFE @I9@",
    "0 TRLR",
    "0 @I6@ INDI",
    "1 NAME After /Trailer/",
};

// Names are kept whether or not a cross-reference stands before them, which is why the submitter
// comes first and "Lower /Case/" follows Mary's name directly. A person with two names has both,
// in file order.
const std::string kFamilyNameIndex = joined({
    "1 NAME Submitter /Person/",
    "@I1@",
    "1 NAME John /Smith/",
    "1 NAME Johnny /Smith/",
    "@I2@",
    "1 NAME Mary /Jones/",
    "1 NAME Lower /Case/",
    "@I4@",
    "1 NAME Indented /Person/",
    "@I5@",
    "1 NAME Trailing /Blank/",
});

// The father of @F1@ is John and not Johnny, because the look-up takes the line right after
// "@I1@". The wife of @F2@ is @I9@, who is not in NAME.TMP, so that family has a father entry and
// no mother entry at all.
const std::string kFamilyFamilyIndex = joined({
    "@F1@",
    "1 FATH John /Smith/",
    "@I1@",
    "1 MOTH Mary /Jones/",
    "@I2@",
    "@F2@",
    "1 FATH Trailing /Blank/",
    "@I5@",
    "0 TRLR",
});

std::string data_file_title(const std::string& bytes) {
  std::string_view title = std::string_view(bytes).substr(header_field::kTitle.offset, header_field::kTitle.width);
  // For a title of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
  // result is an empty string and not an error.
  return std::string(title.substr(0, title.find_last_not_of(' ') + 1));
}

std::int64_t data_file_count(const std::string& bytes) {
  return parse_record_count(
      std::string_view(bytes).substr(header_field::kRecordCount.offset, header_field::kRecordCount.width));
}

// ---------------------------------------------------------------------------
// The index files

TEST(ImportIndexFiles, HoldTheHeadersNamesAndParentEntries) {
  // The expected texts are the same in all three rounds: whatever ends the GEDCOM lines, the index
  // files are written with "\r\n".
  for (std::string_view end : {"\r\n", "\n", "\r"}) {
    IndexFiles files = index_files_of(joined(kFamilyLines, end));
    EXPECT_EQ(files.names, kFamilyNameIndex) << "line end " << end.size();
    EXPECT_EQ(files.families, kFamilyFamilyIndex) << "line end " << end.size();
  }
}

TEST(ImportIndexFiles, AFileWithoutIndividualsOrFamilies) {
  // FAM.TMP is never empty after pass 2, since its closing "0 TRLR" is written even when there is
  // no family.
  IndexFiles files = index_files_of("0 TRLR\r\n");
  EXPECT_EQ(files.names, "");
  EXPECT_EQ(files.families, "0 TRLR\r\n");
}

TEST(ImportIndexFiles, SkipAByteOrderMarkAndTabs) {
  IndexFiles files = index_files_of(
      "\xEF\xBB\xBF"
      "0 @I1@ INDI\n\t1 NAME Ann /Lee/\t\n0 TRLR");
  EXPECT_EQ(files.names, joined({"@I1@", "1 NAME Ann /Lee/"}));
}

TEST(ImportIndexFiles, ShortLinesGiveEmptyTexts) {
  IndexFiles files = index_files_of(joined({
      "0 @I1@ INDI",
      "1 NAME",  // an empty name
      "@ INDI",  // an empty cross-reference line
      "0 @F1@ FAM",
      "1 HUSB @I1@",
      "1 WIFE",  // looks up "", which the line above gave
      "@ FAM",   // an empty family line
      "0 @I2@ INDI",
      "1 FAMC",
      "0 TRLR",
  }));
  EXPECT_EQ(files.names, joined({"@I1@", "1 NAME", "", "@I2@"}));
  EXPECT_EQ(files.families, joined({"@F1@", "1 FATH ", "@I1@", "1 MOTH ", "", "", "0 TRLR"}));
}

TEST(ImportIndexFiles, AnIndividualWithoutNameGetsAnEmptyOneAndTheNextLineStaysUnread) {
  IndexFiles files = index_files_of(joined({
      "0 @I1@ INDI",
      "0 @I2@ INDI",
      "1 NAME First /Two/",
      "0 @I2@ INDI",
      "1 NAME Second /Two/",
      "0 @I3@ INDI",
      "0 @F1@ FAM",
      "1 HUSB @I1@",
      "1 WIFE @I2@",  // the @I2@ right after @I1@, as the reading goes on from there
      "0 @F2@ FAM",
      "1 HUSB @I3@",  // the last line of NAME.TMP
      "0 TRLR",
  }));
  EXPECT_EQ(files.families,
            joined({"@F1@", "1 FATH ", "@I1@", "1 MOTH First /Two/", "@I2@", "@F2@", "1 FATH ", "@I3@", "0 TRLR"}));
}

TEST(ImportIndexFiles, FamiliesWithoutAnyIndividualFindNobody) {
  // NAME.TMP is empty here, so a look-up has no line to start from or return to. It must still
  // end, and leave the family line without entries.
  IndexFiles files = index_files_of(joined({"0 @F1@ FAM", "1 HUSB @I1@", "1 WIFE @I2@", "0 TRLR"}));
  EXPECT_EQ(files.names, "");
  EXPECT_EQ(files.families, joined({"@F1@", "0 TRLR"}));
}

// ---------------------------------------------------------------------------
// The screen and the end of a successful import

TEST(ImportGedcom, ShowsItsPromptsAndCountersAndCompletes) {
  Harness h;
  // Found whatever the case of its name; the later passes read it too.
  h.write_file("Family.GED", joined(kFamilyLines));
  start_import(h);
  // The script runs out while the program waits for a key under the completion message, so it has
  // not ended and the finished screen can still be examined. A later run() goes on from this
  // point.
  EXPECT_FALSE(h.run().ended);
  EXPECT_EQ(h.row(2), std::string(24, ' ') + "Convert GEDCOM file to LUM File");
  EXPECT_EQ(h.row(4), "Enter GEDCOM file name: family");
  EXPECT_EQ(h.row(5), "Enter name for LUM Data file: out");
  EXPECT_EQ(h.row(7), "Finding Individual Names" + std::string(15, ' ') + " 7  Names Found");
  EXPECT_EQ(h.row(8), "Finding Families" + std::string(23, ' ') + " 2  Families Found");
  EXPECT_EQ(h.row(9), "Creating out.DAT file" + std::string(18, ' ') + " 7  of  7  Records Written");
  EXPECT_EQ(h.row(12), std::string(28, ' ') + "Successful Completion");
  EXPECT_EQ(h.row(13), std::string(21, ' ') + "Press any key to return to Main Menu");
  // The label and its padding fill 39 columns in both rows, so the counter starts in column 40.
  // Column 54 is the last one of " 7  Names Found" and still lies inside the longer families text.
  for (int row : {7, 8}) {
    EXPECT_EQ(h.colour(row, 1), Screen::kYellow);
    EXPECT_EQ(h.colour(row, 40), Screen::kCyan);
    EXPECT_EQ(h.colour(row, 54), Screen::kCyan);
  }
  EXPECT_EQ(h.colour(9, 1), Screen::kYellow);
  EXPECT_EQ(h.colour(12, 29), Screen::kYellow);
  EXPECT_FALSE(h.exists("NAME.TMP"));
  EXPECT_FALSE(h.exists("FAM.TMP"));
  std::string data = h.read_file("out.DAT");
  // This has to stop the test before the header fields are cut out: substr throws when the offset
  // lies beyond the end of a file that is too short.
  ASSERT_GE(data.size(), kRecordLength);
  // With 7 records counted, the file must be 8 records long, the header included.
  EXPECT_EQ(data.size(), kRecordLength * static_cast<std::size_t>(data_file_count(data) + 1));
  EXPECT_EQ(data_file_title(data), "PAF merge temporary file");

  h.any_key();
  h.run();
  EXPECT_EQ(h.row(4), std::string(32, ' ') + "Main Menu");
}

TEST(ImportGedcom, LeavesTheCounterCellsEmptyWithoutNamesOrFamilies) {
  Harness h(Harness::Storage::kMemory);
  h.write_file("family.ged", "0 HEAD\r\n0 TRLR\r\n");
  start_import(h);
  h.run();
  // The whole row is compared, so a counter showing 0 would fail. The cells are first filled when
  // something is found.
  EXPECT_EQ(h.row(7), "Finding Individual Names");
  EXPECT_EQ(h.row(8), "Finding Families");
  EXPECT_EQ(h.text(12, 29, 21), "Successful Completion");
  EXPECT_EQ(data_file_count(h.read_file("out.DAT")), 0);
}

TEST(ImportGedcom, CountsPastSixteenBits) {
  std::string text;
  // 33000 is above 32767, the largest signed 16-bit value, so a counter of that width would turn
  // negative.
  for (int n = 1; n <= 33000; ++n) text += "0 @I" + std::to_string(n) + "@ INDI\n1 NAME N\n";
  text += "0 TRLR\n";
  Harness h(Harness::Storage::kMemory);
  h.write_file("family.ged", text);
  start_import(h);
  h.run();
  EXPECT_EQ(h.text(7, 40, 19), " 33000  Names Found");
  EXPECT_EQ(h.text(12, 29, 21), "Successful Completion");
}

// Pass 1 on its own, for the count it hands to pass 3.
std::int64_t expected_records_of(const std::string& text) {
  MemoryFileSystem fs;
  FileTable files(fs);
  ProgressRecorder progress;
  ImportState state{files, progress, stage::kNone, {}, {}, {}};
  fs.set_file("f.ged", text);
  state.gedcom = files.open_input(1, "f.ged", Location{0});  // handed over as the first step hands it
  NameIndex names;
  GedcomFindings findings;
  build_name_index(state, "f.ged", names, findings);
  return findings.expected_records;
}

TEST(ImportGedcom, CountsTheLinesThatAnnounceEventRecords) {
  // Tags are matched whole; an individual's record without events (to the
  // next individual, family or other level-0 line) counts its PERSON record.
  EXPECT_EQ(expected_records_of(
                joined({"0 @I1@ INDI", "1 BIRT",      "1 CHR",      "1 CHRA",     "1 DEAT",      "1 BURI",
                        "1 BURI",      "1 MARR",      "1 BIRTH",    "2 BIRT",     "0 @I2@ INDI", "1 CHRA",
                        "1 BIRTH",     "0 @I3@ INDI", "0 @F1@ FAM", "0 @F2@ FAM", "0 @I4@ INDI", "0 @N1@ NOTE x",
                        "0 @I5@ INDI", "1 NAME A",    "0 TRLR",     "1 DEAT"})),
            11);
  std::string many;
  for (int n = 0; n < 40000; ++n) many += "1 BIRT\n";
  EXPECT_EQ(expected_records_of(many + "0 TRLR\n"), 40000);
}

// ---------------------------------------------------------------------------
// Resume points

TEST(ImportResume, AMissingGedcomFileIsAskedForAgain) {
  Harness h(Harness::Storage::kMemory);
  h.write_file("family.ged", joined(kFamilyLines));
  // The check runs at this point of the script, while the message is still on the screen. Made
  // after run(), it would see only the completed import.
  h.any_key().keys("1").type("nosuch").then([&] {
    EXPECT_EQ(h.text(7, 25, 31), "No such file or directory found");
    EXPECT_EQ(h.text(10, 27, 25), "Press any key to continue");
  });
  h.any_key().then([&] {
    EXPECT_EQ(h.row(4), "Enter GEDCOM file name:");
    EXPECT_EQ(h.row(7), "");
    EXPECT_EQ(h.screen().cursor_row(), 4);
    // The prompt is 23 characters long and one blank follows it, so typing starts in column 25.
    // The rejected name must be gone from the row. The data file prompt has 29 characters, which
    // gives column 31 in the same way.
    EXPECT_EQ(h.screen().cursor_column(), 25);
  });
  h.type("family").type("out");
  h.run();
  EXPECT_EQ(h.text(12, 29, 21), "Successful Completion");
}

TEST(ImportResume, ADataFileInAMissingFolderIsAskedForAgainWithTheGedcomFileOpen) {
  Harness h(Harness::Storage::kMemory);
  h.write_file("family.ged", joined(kFamilyLines));
  h.any_key().keys("1").type("family").type("nodir\\out").then([&] {
    EXPECT_EQ(h.text(7, 25, 31), "No such file or directory found");
  });
  h.any_key().then([&] {
    EXPECT_EQ(h.row(4), "Enter GEDCOM file name: family");
    EXPECT_EQ(h.row(5), "Enter name for LUM Data file:");
    EXPECT_EQ(h.screen().cursor_column(), 31);
  });
  h.type("out");
  h.run();
  // Pass 1 read the GEDCOM file opened before the data file was asked for.
  EXPECT_EQ(h.text(7, 40, 15), " 7  Names Found");
  EXPECT_EQ(h.text(12, 29, 21), "Successful Completion");
}

TEST(ImportResume, ABadDataFileNameIsUnrecoverable) {
  Harness h(Harness::Storage::kMemory);
  h.write_file("family.ged", joined(kFamilyLines));
  start_import(h, "bad*").then([&] {
    // The name is first used to lock its folder.
    EXPECT_EQ(h.row(15), std::string(19, ' ') + "Unrecoverable error # 64  on line  330");
  });
  h.any_key();
  h.run();
  EXPECT_EQ(h.row(4), std::string(32, ' ') + "Main Menu");
  EXPECT_FALSE(h.exists("NAME.TMP"));
}

TEST(ImportResume, AnExistingDataFileKeepsItsNameWhenEscFollowsTheTrialCreation) {
  // The two texts stop the import early in pass 1 and again at the start of pass 3. In both cases
  // the old file must keep its bytes, and neither a backup nor a temporary name may remain.
  for (const char* shown : {"Finding Individual Names", "Creating out.DAT file"}) {
    Harness h(Harness::Storage::kMemory);
    h.write_file("family.ged", joined(kFamilyLines));
    h.write_file("out.DAT", std::string(512, 'x'));
    start_import(h).key_when_shown(27, shown);
    h.run();
    EXPECT_EQ(h.read_file("out.DAT"), std::string(512, 'x')) << shown;
    EXPECT_FALSE(h.exists("out.DAT~")) << shown;
    EXPECT_FALSE(h.exists(".out.DAT.lumtmp-1")) << shown;
    EXPECT_FALSE(h.exists(".out.DAT.lumtmp-2")) << shown;
    EXPECT_EQ(h.row(4), std::string(32, ' ') + "Main Menu");
  }
}

// ---------------------------------------------------------------------------
// Esc during the passes

TEST(ImportEsc, DuringPassOneDeletesTheNameIndex) {
  Harness h(Harness::Storage::kMemory);
  h.write_file("family.ged", joined(kFamilyLines));
  start_import(h).esc_after_polls(8);
  h.run();
  EXPECT_EQ(h.row(4), std::string(32, ' ') + "Main Menu");
  // The complete list of names is compared, so any leftover file fails the test, including one
  // under a name nobody thought to check.
  EXPECT_EQ(h.memory()->file_names(), std::vector<std::string>{"family.ged"});
}

TEST(ImportEsc, DuringPassTwoDeletesTheFamilyIndexOnly) {
  Harness h(Harness::Storage::kMemory);
  h.write_file("family.ged", joined(kFamilyLines));
  // The first family's count shows that pass 2 is under way. NAME.TMP was finished by pass 1, so
  // it stays and must be complete, while the unfinished FAM.TMP goes.
  start_import(h).key_when_shown(27, " 1  Families Found");
  h.run();
  EXPECT_EQ(h.row(4), std::string(32, ' ') + "Main Menu");
  EXPECT_EQ(h.read_file("NAME.TMP"), kFamilyNameIndex);
  EXPECT_EQ(h.memory()->file_names(), (std::vector<std::string>{"NAME.TMP", "family.ged"}));
}

TEST(ImportEsc, DuringPassThreeDeletesTheDataFileOnly) {
  Harness h(Harness::Storage::kMemory);
  h.write_file("family.ged", joined(kFamilyLines));
  start_import(h).key_when_shown(27, "Creating out.DAT file");
  h.run();
  EXPECT_EQ(h.row(4), std::string(32, ' ') + "Main Menu");
  EXPECT_EQ(h.memory()->file_names(), (std::vector<std::string>{"FAM.TMP", "NAME.TMP", "family.ged"}));
}

// ---------------------------------------------------------------------------
// Errors

TEST(ImportErrors, AFileWithoutTrailerEndsInPassOneWithError62) {
  Harness h(Harness::Storage::kMemory);
  h.write_file("family.ged", joined({"0 @I1@ INDI", "1 NAME A /B/", "0 TRL"}));
  start_import(h).then([&] { EXPECT_EQ(h.row(15), std::string(19, ' ') + "Unrecoverable error # 62  on line  306"); });
  h.any_key();
  h.run();
  EXPECT_EQ(h.row(4), std::string(32, ' ') + "Main Menu");
  EXPECT_EQ(h.read_file("NAME.TMP"), joined({"@I1@", "1 NAME A /B/"}));
  EXPECT_FALSE(h.exists("FAM.TMP"));
}

// Every pass reads the one file opened at the GEDCOM prompt. Changed in
// place before a pass, it is an error of its own (80) and no data file is
// written; given to another file, the name no longer matters.
TEST(ImportErrors, AGedcomFileChangedDuringTheImportEndsItWithoutADataFile) {
  struct Case {
    const char* what;
    FsOperation moment;
    std::string at_path;
    Location at;
  };
  // Found when a pass opens the file again, or before the data file takes its name.
  for (const Case& c : {Case{"in pass 1", FsOperation::kOpenOutput, "NAME.TMP", Location{311}},
                        Case{"in pass 2", FsOperation::kOpenOutput, "FAM.TMP", Location{400}},
                        Case{"in pass 3", FsOperation::kWriteRecord, "out.DAT", Location{411}}}) {
    for (bool in_place : {true, false}) {
      Harness h(Harness::Storage::kMemory);
      h.write_file("family.ged", joined(kFamilyLines));
      h.write_file("out.DAT", std::string(256, 'e'));
      MemoryFileSystem& fs = *h.memory();
      bool changed = false;
      fs.set_fault([&](FsOperation op, const std::string& path) {
        if (!changed && op == c.moment && path == c.at_path) {
          changed = true;
          if (in_place) {
            fs.contents("family.ged") += "0 @I9@ INDI\r\n";  // after the trailer: the passes read the same
          } else {
            fs.set_file("family.ged", joined({"0 @I1@ INDI", "1 NAME A"}));
          }
        }
        return error_code::kNone;
      });
      const std::string what = std::string(c.what) + (in_place ? ", in place" : ", renamed over");
      start_import(h).then([&] {
        if (in_place) {
          EXPECT_EQ(h.row(15),
                    std::string(19, ' ') + "Unrecoverable error # 80  on line  " + std::to_string(c.at.value))
              << what;
        } else {
          EXPECT_EQ(h.text(12, 29, 21), "Successful Completion") << what;
        }
      });
      h.run();
      EXPECT_TRUE(changed) << what;
      if (in_place) {
        EXPECT_EQ(h.read_file("out.DAT"), std::string(256, 'e')) << what;
        EXPECT_FALSE(h.exists("out.DAT~")) << what;
      } else {
        EXPECT_EQ(data_file_count(h.read_file("out.DAT")), 7) << what;
        EXPECT_EQ(h.read_file("out.DAT~"), std::string(256, 'e')) << what;
      }
    }
  }
}

// An unrecoverable error in pass 3 leaves the earlier data file as it was,
// while the message shows and after; the partial one is gone with its
// temporary file, the index files stay.
TEST(ImportErrors, AnUnrecoverableErrorInPassThreeLeavesTheEarlierDataFile) {
  Harness h(Harness::Storage::kMemory);
  h.write_file("family.ged", joined(kFamilyLines));
  h.write_file("out.DAT", std::string(256, 'e'));
  MemoryFileSystem& fs = *h.memory();
  bool pass_3 = false;
  fs.set_fault([&](FsOperation op, const std::string& path) {
    if (op == FsOperation::kOpenRecords) pass_3 = true;
    return pass_3 && op == FsOperation::kReadLine && path == "family.ged" ? error_code::kDeviceIoError
                                                                          : error_code::kNone;
  });
  start_import(h).then([&] {
    EXPECT_EQ(h.row(15), std::string(19, ' ') + "Unrecoverable error # 57  on line  406");
    EXPECT_EQ(h.read_file("out.DAT"), std::string(256, 'e'));
  });
  h.run();
  EXPECT_EQ(h.read_file("out.DAT"), std::string(256, 'e'));
  EXPECT_FALSE(h.exists("out.DAT~"));
  EXPECT_EQ(h.read_file("NAME.TMP"), kFamilyNameIndex);
  EXPECT_EQ(h.read_file("FAM.TMP"), kFamilyFamilyIndex);
  for (const std::string& name : fs.file_names()) EXPECT_EQ(name.find(".lumtmp-"), std::string::npos) << name;
}

TEST(ImportErrors, AFullDiskDeletesWhatTheImportHasWritten) {
  struct Case {
    FsOperation operation;
    std::string path;
    int failing_write;
  };
  for (const Case& c : {Case{FsOperation::kWriteLine, "NAME.TMP", 3}, Case{FsOperation::kWriteLine, "FAM.TMP", 2},
                        Case{FsOperation::kWriteRecord, "out.DAT", 1}, Case{FsOperation::kWriteRecord, "out.DAT", 2}}) {
    Harness h(Harness::Storage::kMemory);
    h.write_file("family.ged", joined(kFamilyLines));
    int writes = 0;
    h.memory()->set_fault([&](FsOperation op, const std::string& path) {
      bool fail = op == c.operation && path == c.path && ++writes == c.failing_write;
      return fail ? error_code::kDiskFull : error_code::kNone;
    });
    start_import(h).then([&] {
      EXPECT_EQ(h.text(11, 6, 67), "The disk is full, please provide more room for the conversion file.") << c.path;
    });
    h.any_key();
    h.run();
    EXPECT_EQ(h.row(4), std::string(32, ' ') + "Main Menu") << c.path;
    EXPECT_EQ(h.memory()->file_names(), std::vector<std::string>{"family.ged"}) << c.path;
  }
}

TEST(ImportErrors, AMissingFileInPassThreeIsUnrecoverable) {
  struct Case {
    FsOperation operation;
    std::string path;
    ErrorCode code;
    std::string message;
  };
  for (const Case& c : {Case{FsOperation::kOpenRecords, "out.DAT", error_code::kPathNotFound,
                             "Unrecoverable error # 76  on line  403"}}) {
    Harness h(Harness::Storage::kMemory);
    h.write_file("family.ged", joined(kFamilyLines));
    h.memory()->set_fault([&](FsOperation op, const std::string& path) {
      return op == c.operation && path == c.path ? c.code : error_code::kNone;
    });
    start_import(h).then([&] {
      EXPECT_EQ(h.row(7).substr(0, 24), "Finding Individual Names") << c.path;  // no message over it
      EXPECT_EQ(h.row(15), std::string(19, ' ') + c.message);
    });
    h.any_key();
    h.run();
    EXPECT_EQ(h.row(4), std::string(32, ' ') + "Main Menu") << c.path;
  }
}

// ---------------------------------------------------------------------------
// Files written by other programs

std::string read_bytes(const std::filesystem::path& path) { return read_text_file(path.string()); }

TEST(ImportRealFiles, ImportToTheEnd) {
  const std::filesystem::path folder = real_gedcom_folder();
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << missing_real_gedcom_folder_message();
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    // Notes kept beside the GEDCOM files are neither imported nor counted.
    if (entry.path().extension() == ".md") continue;
    ++files;
    Harness h(Harness::Storage::kMemory);
    h.write_file("family.ged", read_bytes(entry.path()));
    start_import(h);
    h.run();
    EXPECT_EQ(h.text(12, 29, 21), "Successful Completion") << name;
    EXPECT_FALSE(h.exists("NAME.TMP")) << name;
    EXPECT_FALSE(h.exists("FAM.TMP")) << name;
    std::string data = h.read_file("out.DAT");
    ASSERT_GE(data.size(), kRecordLength) << name;
    // The contents of these files are not known to the test, so it checks what holds for any
    // finished import: the length agrees with the header's count, and the title is the final one
    // and not the blank provisional one.
    EXPECT_EQ(data.size(), kRecordLength * static_cast<std::size_t>(data_file_count(data) + 1)) << name;
    EXPECT_EQ(data_file_title(data), "PAF merge temporary file") << name;
  }
  // This guards against a folder that is present but incomplete, where the loop would pass with
  // little or nothing imported. The number has to be changed whenever a GEDCOM file is added or
  // removed.
  EXPECT_EQ(files, 8);
}

}  // namespace
}  // namespace lum::testing
