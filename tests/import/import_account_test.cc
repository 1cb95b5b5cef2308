#include "import/import_account.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "gedcom_generator.h"
#include "import/import_job.h"
#include "support/command_output.h"
#include "support/harness.h"
#include "support/memory_file_system.h"
#include "support/progress_recorder.h"
#include "support/real_gedcom_files.h"

// The account of what the data file does not hold: small GEDCOM files, each
// with the rows its import hands over ("line|record|kind|tag|text|stored").
// Every file begins "0 HEAD" on line 1 and ends "0 TRLR".

namespace lum::testing {
namespace {

struct RowsHeard : AccountRows {
  bool started = false;
  std::vector<std::string> rows;
  void rows_start() override { started = true; }
  void row(const AccountItem& item) override {
    rows.push_back(std::to_string(item.line) + "|" + item.record + "|" + std::string(account_kind_word(item.kind)) +
                   "|" + item.tag + "|" + item.text + "|" + item.stored);
  }
};

std::string file_of(const std::vector<std::string>& body) {
  std::string text = "0 HEAD\r\n1 CHAR UTF-8\r\n";
  for (const std::string& line : body) text += line + "\r\n";
  return text + "0 TRLR\r\n";
}

struct AccountRun {
  MemoryFileSystem fs;
  FileTable files{fs};
  ProgressRecorder progress;
  ImportJob job{files, progress};
  RowsHeard heard;
  explicit AccountRun(const std::vector<std::string>& body, bool rows = true) : AccountRun(file_of(body), rows) {}
  AccountRun(const std::string& gedcom, bool rows) {
    fs.set_file("in.ged", gedcom);
    files.use_system_paths();
    job.keep_account(rows ? &heard : nullptr, "");
    JobResult r = job.open_gedcom_file("in.ged");
    if (r.done()) r = job.prepare_data_file("out.DAT");
    if (r.done()) r = job.convert();
    EXPECT_EQ(r.end, JobEnd::kDone);
  }
};

struct AccountCase {
  const char* what;
  std::vector<std::string> body;  // from line 3
  std::vector<std::string> rows;
};

// Each case also counted without rows, as the summary line is: AccountTally
// counts what ImportAccount hands over as rows, on shorter paths, and the
// two must agree.
void expect_rows(const std::vector<AccountCase>& cases) {
  for (const AccountCase& c : cases) {
    AccountRun run(c.body);
    EXPECT_TRUE(run.heard.started) << c.what;
    EXPECT_EQ(run.heard.rows, c.rows) << c.what;
    AccountRun counts_only(c.body, false);
    EXPECT_EQ(counts_only.job.account_counts().not_held, run.job.account_counts().not_held) << c.what;
    EXPECT_EQ(counts_only.job.account_counts().cut, run.job.account_counts().cut) << c.what;
  }
}

TEST(ImportAccount, RecordsTheDataFileDoesNotHold) {
  expect_rows({
      {"a source, its title as text, the title's CONC lines joined; its lines not counted again",
       {"0 @S1@ SOUR", "1 TITL Parish register", "2 CONC s of Leeds", "1 NOTE a note", "2 CONC more"},
       {"3|S1|record|SOUR|Parish registers of Leeds|"}},
      {"an individual without a cross-reference", {"0 INDI", "1 NAME Ann /Lee/"}, {"3||record|INDI|Ann /Lee/|"}},
      {"a note record no held line points to; CONC joined, CONT a line feed",
       {"0 @N1@ NOTE first", "1 CONC  part", "1 CONT second"},
       {"3|N1|record|NOTE|first part\nsecond|"}},
      {"a note record the note of an individual points to is held",
       {"0 @N1@ NOTE held", "0 @I1@ INDI", "1 NOTE @N1@"},
       {}},
      {"a note record pointed to by a note that is not the last is not held",
       {"0 @I1@ INDI", "1 NOTE @N1@", "1 NOTE own", "0 @N1@ NOTE lost"},
       {"4|I1|note|NOTE|lost|", "6|N1|record|NOTE|lost|"}},
      {"the header, submitter and trailer are held",
       {"0 @U1@ SUBM", "1 NAME Someone", "0 @X1@ _PLAC", "1 NAME Leeds"},
       {"5|X1|record|_PLAC|Leeds|"}},
  });
}

TEST(ImportAccount, EventsNamesNotesCitationsMediaAndOtherLines) {
  expect_rows({
      {"an event with no place in the data file, its text the first line under it",
       {"0 @I1@ INDI", "1 RESI", "2 DATE 1900", "2 PLAC Leeds", "2 SOUR @S1@"},
       {"4|I1|event|RESI|1900|"}},
      {"a second birth; a marriage in an individual's record; a birth in a family's",
       {"0 @I1@ INDI", "1 BIRT", "1 BIRT", "2 DATE 1900", "1 MARR", "0 @F1@ FAM", "1 BIRT", "1 MARR", "1 MARR"},
       {"5|I1|event|BIRT|1900|", "7|I1|event|MARR||", "9|F1|event|BIRT||", "11|F1|event|MARR||"}},
      {"an adult christening is no christening", {"0 @I1@ INDI", "1 CHRA", "1 CHR"}, {"4|I1|event|CHRA||"}},
      {"a program's own tag: an event with a date under it, else another line",
       {"0 @I1@ INDI", "1 _MILT Navy", "2 DATE 1914", "1 _COLOR blue", "2 NOTE x"},
       {"4|I1|event|_MILT|Navy|", "6|I1|other|_COLOR|blue|"}},
      {"a second name",
       {"0 @I1@ INDI", "1 NAME Ann /Lee/", "1 NAME Annie /Lee/", "2 SOUR @S1@"},
       {"5|I1|name|NAME|Annie /Lee/|"}},
      {"a CONC line continues its line as it stood, its blanks at the end kept",
       {"0 @I1@ INDI", "1 NOTE The ", "2 CONC first", "2 CONT second", "1 EMAIL a ", "2 CONC b", "1 NOTE last"},
       {"4|I1|note|NOTE|The first\nsecond|", "7|I1|other|EMAIL|a b|"}},
      {"notes: every one but the last of the record, and those deeper",
       {"0 @I1@ INDI", "1 NOTE one", "2 CONT more", "1 BIRT", "2 NOTE of the birth", "1 SNOTE last"},
       {"4|I1|note|NOTE|one\nmore|", "7|I1|note|NOTE|of the birth|"}},
      {"citations of level 1 or more, none under what is not held",
       {"0 @I1@ INDI", "1 SOUR @S1@", "2 PAGE 4", "3 SOUR deep", "1 BIRT", "2 SOUR @S2@", "2 PLAC Leeds", "3 SOUR @S3@",
        "1 RESI", "2 SOUR @S4@", "1 FAMS @F9@", "2 SOUR @S5@"},
       {"4|I1|citation|SOUR|@S1@|", "8|I1|citation|SOUR|@S2@|", "10|I1|citation|SOUR|@S3@|", "11|I1|event|RESI|@S4@|",
        "14|I1|citation|SOUR|@S5@|"}},
      {"a line the pass leaves unread ends the item above it",
       {"0 @I1@ INDI", "1 BIRT", "2 SOUR @S1@", "2 AGE 30", "3 SOUR @S2@"},
       {"5|I1|citation|SOUR|@S1@|", "7|I1|citation|SOUR|@S2@|"}},
      {"deeper lines are items by their whole tags only, and lines under an item are part of it",
       {"0 @I1@ INDI", "1 BIRT", "2 SNOTE @N1@", "2 SOURCE x", "2 OBJE", "3 FILE a.jpg", "3 NOTE of the medium",
        "2 NOTES y", "3 SOUR @S1@", "0 @N1@ NOTE n"},
       {"5|I1|note|SNOTE|n|", "7|I1|media|OBJE|a.jpg|", "11|I1|citation|SOUR|@S1@|", "12|N1|record|NOTE|n|"}},
      {"media, a file's name as text",
       {"0 @I1@ INDI", "1 OBJE", "2 FILE photo.jpg", "2 FORM jpg", "0 @F1@ FAM", "1 OBJE @O1@"},
       {"4|I1|media|OBJE|photo.jpg|", "8|F1|media|OBJE|@O1@|"}},
      {"other lines; bookkeeping and held lines are not told",
       {"0 @I1@ INDI", "1 NAME Ann /Lee/", "1 SEX F", "1 EMAIL a@b", "1 CHAN", "2 DATE 1 JAN 2000", "3 TIME 10:00",
        "1 REFN 12", "1 _UID 1234", "1 RIN 5", "1 FAMS @F1@", "1 ASSO @I2@", "2 RELA godparent"},
       {"6|I1|other|EMAIL|a@b|", "14|I1|other|ASSO|@I2@|"}},
  });
}

TEST(ImportAccount, LinksThatTheDataFileLoses) {
  expect_rows({
      {"a child of a family with no parents",
       {"0 @I1@ INDI", "1 FAMC @F1@", "0 @F1@ FAM", "1 CHIL @I1@"},
       {"4|I1|link|FAMC|@F1@|"}},
      {"of a birth and an adoptive family the birth family gives the parents, in either order",
       {"0 @I1@ INDI", "0 @I2@ INDI", "0 @I3@ INDI", "1 FAMC @F1@", "2 PEDI adopted", "1 FAMC @F2@", "0 @F1@ FAM",
        "1 HUSB @I1@", "1 CHIL @I3@", "0 @F2@ FAM", "1 WIFE @I2@", "1 CHIL @I3@"},
       {"6|I3|link|FAMC|@F1@|"}},
      {"without a birth family the first with parents",
       {"0 @I1@ INDI", "0 @I3@ INDI", "1 FAMC @F1@", "2 PEDI adopted", "1 FAMC @F2@", "2 PEDI foster", "0 @F1@ FAM",
        "1 HUSB @I1@", "1 CHIL @I3@", "0 @F2@ FAM", "1 HUSB @I1@", "1 CHIL @I3@"},
       {"7|I3|link|FAMC|@F2@|"}},
      {"an adoptive family's parents where the other family has none",
       {"0 @I1@ INDI", "0 @I3@ INDI", "1 FAMC @F1@", "2 PEDI adopted", "1 FAMC @F2@", "0 @F1@ FAM", "1 HUSB @I1@",
        "1 CHIL @I3@", "0 @F2@ FAM", "1 CHIL @I3@"},
       {"7|I3|link|FAMC|@F2@|"}},
      {"pointers left empty",
       {"0 @F1@ FAM", "1 CHIL", "1 HUSB", "1 WIFE", "0 @I1@ INDI", "1 FAMC", "2 PEDI", "1 SEX", "1 CHR"},
       {"4|F1|link|CHIL||", "5|F1|link|HUSB||", "6|F1|link|WIFE||", "8|I1|link|FAMC||"}},
      {"a child whose record does not name the family",
       {"0 @F1@ FAM", "1 CHIL @I1@", "1 CHIL @I9@", "0 @I1@ INDI"},
       {"4|F1|link|CHIL|@I1@|", "5|F1|link|CHIL|@I9@|"}},
      {"two husbands: the last stands; a pointer to no record is lost",
       {"0 @I1@ INDI", "0 @I2@ INDI", "0 @F1@ FAM", "1 HUSB @I1@", "1 HUSB @I2@", "1 WIFE @VOID@"},
       {"6|F1|link|HUSB|@I1@|", "8|F1|link|WIFE|@VOID@|"}},
  });
}

TEST(ImportAccount, ValuesCutToFit) {
  const std::string long_name = "Alexandrina Victoria Charlotte Augusta /Saxe-Coburg-Gotha-Hanover/";
  const std::string long_place = "Weston, Madison, Connecticut, United States of America";
  const std::string long_note(60, 'n');
  expect_rows({
      {"a name longer than its field, as the file gives it",
       {"0 @I1@ INDI", "1 NAME " + long_name, "1 BIRT"},
       {"4|I1|cut|NAME|" + long_name + "|Saxe-Coburg-Gotha-Hanover, Alexandrina Victor"}},
      {"a place longer than its field, also a marriage's",
       {"0 @I1@ INDI", "1 BIRT", "2 PLAC " + long_place, "0 @F1@ FAM", "1 MARR", "2 PLAC " + long_place},
       {"5|I1|cut|PLAC|" + long_place + "|Weston, Madison, Connecticut, United Sta",
        "8|F1|cut|PLAC|" + long_place + "|Weston, Madison, Connecticut, United Sta"}},
      {"only the date and place the event's record takes",
       {"0 @I1@ INDI", "1 BIRT", "2 DATE", "2 DATE 1 JAN 1900", "2 DATE " + long_place, "1 DEAT", "2 DATE 1901"},
       {}},
      {"a note longer than its field, given on its line or by a pointer",
       {"0 @I1@ INDI", "1 NOTE " + long_note, "0 @I2@ INDI", "1 NOTE @N1@", "0 @N1@ NOTE " + long_note},
       {"4|I1|cut|NOTE|" + long_note + "|" + long_note.substr(0, 49),
        "6|I2|cut|NOTE|" + long_note + "|" + long_note.substr(0, 49)}},
      {"values that fit are no cut",
       {"0 @I1@ INDI", "1 NAME Ann /Lee/", "1 BIRT", "2 DATE 1 JAN 1900", "2 PLAC Leeds", "1 NOTE short"},
       {}},
  });
}

TEST(ImportAccount, LinesAreCountedAsTheFileEndsThem) {
  MemoryFileSystem fs;
  FileTable files{fs};
  ProgressRecorder progress;
  ImportJob job{files, progress};
  RowsHeard heard;
  // A byte-order mark is no line; CR, LF and CR LF each end one; a blank line counts.
  fs.set_file("in.ged",
              "\xEF\xBB\xBF"
              "0 HEAD\r1 CHAR UTF-8\n\r\n0 @I1@ INDI\r\n1 RESI\r0 TRLR\n");
  files.use_system_paths();
  job.keep_account(&heard, "");
  JobResult r = job.open_gedcom_file("in.ged");
  if (r.done()) r = job.prepare_data_file("out.DAT");
  if (r.done()) r = job.convert();
  ASSERT_EQ(r.end, JobEnd::kDone);
  EXPECT_EQ(heard.rows, (std::vector<std::string>{"5|I1|event|RESI||"}));
}

TEST(ImportAccount, CountsWithoutRowsAsWithThem) {
  const std::vector<std::string> body = {"0 @I1@ INDI", "1 NAME A /B/", "1 NAME C /D/", "1 RESI",  "2 CONC x",
                                         "1 SOUR @S1@", "1 FAMC @F1@",  "0 @S1@ SOUR",  "1 TITL t"};
  AccountRun with_rows(body);
  AccountRun counts_only(body, false);
  const AccountCounts& a = with_rows.job.account_counts();
  const AccountCounts& b = counts_only.job.account_counts();
  EXPECT_EQ(a.not_held, b.not_held);
  EXPECT_EQ(a.cut, b.cut);
  EXPECT_EQ(a.not_held[static_cast<std::size_t>(AccountKind::kName)], 1);
  EXPECT_EQ(a.not_held[static_cast<std::size_t>(AccountKind::kLink)], 1);
  EXPECT_EQ(a.not_held[static_cast<std::size_t>(AccountKind::kRecord)], 1);
  EXPECT_TRUE(counts_only.heard.rows.empty());
}

// The tally against the rows on the files of other programs, and on
// generated trees with long records, in their own order and shuffled.
TEST(AccountTally, CountsWhatTheRowsTellForRealAndGeneratedFiles) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const bool random_order : {false, true}) {
    bench::GeneratorOptions options;
    options.individuals = 400;
    options.seed = random_order ? 7 : 3;
    options.random_order = random_order;
    options.long_record_every = 9;
    std::FILE* out = std::tmpfile();
    bench::generate_gedcom(options, out);
    std::rewind(out);
    std::string text;
    for (int c; (c = std::fgetc(out)) != EOF;) text.push_back(static_cast<char>(c));
    std::fclose(out);
    files.emplace_back(random_order ? "generated, shuffled" : "generated", text);
  }
  // Records as pass 3 reads them where a file bends the grammar: a header
  // of another level, levels with leading zeros, a note record held by a
  // note that is not the last, lines under a child's line.
  files.emplace_back("headers of other levels",
                     file_of({"0 @S1@ SOUR", "1 TITL see @ INDI", "1 FAMC @F1@", "1 NOTE @N1@", "0 @F1@ FAM",
                              "1 CHIL TITL see", "1 CHIL @I9@", "0 @N1@ NOTE held?", "0 @I1@ INDI", "1 BIRT",
                              "2 NOTE x @ INDI", "1 FAMC @F2@", "0 @F2@ FAM", "1 CHIL NOTE x"}));
  files.emplace_back("levels with leading zeros",
                     file_of({"0 @I1@ INDI", "01 NOTE @N1@", "01 FAMC @F1@", "00 @N1@ NOTE n", "000 @N4@ NOTE z",
                              "00 @F1@ FAM", "1 CHIL @I1@"}));
  files.emplace_back("notes and children",
                     file_of({"0 @I2@ INDI", "1 NOTE @N2@", "1 NOTE own", "0 @N2@ SNOTE m", "0 @F1@ FAM", "1 CHIL @I1@",
                              "2 SOUR @S1@", "3 NOTE deep", "1 CHIL @I2@", "2 NOTE x", "0 @I1@ INDI", "1 FAMC @F1@"}));
  const std::filesystem::path folder = real_gedcom_folder();
  if (std::filesystem::is_directory(folder)) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().extension() != ".md") {
        files.emplace_back(entry.path().filename().string(), read_text_file(entry.path().string()));
      }
    }
  } else {
    std::printf("%s\n", missing_real_gedcom_folder_message().c_str());
  }
  std::size_t rows = 0;
  for (const auto& [name, gedcom] : files) {
    AccountRun with_rows(gedcom, true);
    AccountRun counted(gedcom, false);
    EXPECT_EQ(counted.job.account_counts().not_held, with_rows.job.account_counts().not_held) << name;
    EXPECT_EQ(counted.job.account_counts().cut, with_rows.job.account_counts().cut) << name;
    rows += with_rows.heard.rows.size();
  }
  EXPECT_GT(rows, 1000u);
}

}  // namespace
}  // namespace lum::testing
