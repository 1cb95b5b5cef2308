#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/build_settings.h"
#include "export/export_fixtures.h"
#include "platform/utf8.h"
#include "support/harness.h"

namespace lum::testing {
namespace {

using Lines = std::vector<std::string>;

// The exact bytes of a file of these lines, the last one ended by CR LF too; split_lines takes
// them apart again.
std::string text_of(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The GEDCOM header with the harness's date, 5 March 1992, and the
// submitter record after it.
Lines header_lines(std::string_view character_set = "ASCII") {
  Lines lines{"0 HEAD", "1 NOTE " + std::string(settings::kHeaderNote)};
  for (std::string_view text : settings::kHeaderContinuations) lines.push_back("2 CONT " + std::string(text));
  lines.push_back("1 SOUR Lumenvale Convert");
  lines.push_back("1 DATE 03-05-1992");
  lines.push_back("1 SUBM @U1@");
  lines.push_back("1 GEDC");
  lines.push_back("2 VERS 5.5.1");
  lines.push_back("2 FORM LINEAGE-LINKED");
  lines.push_back("1 CHAR " + std::string(character_set));
  lines.push_back("0 @U1@ SUBM");
  // The submitter's name repeats the first continuation line of the header note, so both follow
  // the same setting.
  lines.push_back("1 NAME " + std::string(settings::kHeaderContinuations[0]));
  return lines;
}

// Where the first record stands.
const std::size_t kFirstRecordLine = header_lines().size();

Lines with_header(const Lines& body, std::string_view character_set = "ASCII") {
  Lines lines = header_lines(character_set);
  lines.insert(lines.end(), body.begin(), body.end());
  return lines;
}

// From the title screen to the export of FAMILY.DAT into OUT.GED.
void start_export(Harness& h, std::string_view data_name = "FAMILY", std::string_view gedcom_name = "OUT") {
  h.any_key().keys("2").type(data_name).type(gedcom_name);
}

// The key is tied to the success text because the record loop takes and ignores keys that come
// earlier.
void press_final_key(Harness& h) { h.key_when_shown(' ', "Successful Completion"); }

const EventFields kBirth{.name = "Smith, John", .sex = "M", .type = "BIRTH", .date = "12 JAN 1900", .place = "Boston"};

TEST(ExportGedcom, ADataFileBecomesTheWholeGedcomFile) {
  Harness h;
  h.write_file(
      "FAMILY.DAT",
      data_file_bytes(
          " 7", {
                    {.name = "Smith, John",
                     .sex = "M",
                     .type = "BIRTH",
                     .date = "12 JAN 1900",
                     .place = "Boston",
                     .relatives = "F-Smith, Adam  M-Jones, Eve",
                     .note = "Farmer"},
                    {.name = "Smith, John",
                     .sex = "M",
                     .type = "MARRIAGE",
                     .date = "3 MAY 1925",
                     .place = "Salem",
                     .relatives = "S-Brown, Mary",
                     .note = "Church wedding"},
                    {.name = "Brown, Mary", .sex = "F", .type = "Christening", .date = "1700/01", .place = " Nowhere"},
                    {.name = "Brown, Mary", .sex = "F", .type = "RESIDENCE", .date = "1930", .place = "Salem"},
                    {.name = "Doe, Jane", .sex = "F", .type = "MARRIAGE"},
                    {.name = "Doe, Jane", .sex = "f", .type = "died", .date = "/1800", .place = "York"},
                    {.name = "Doe, Jane", .sex = "f", .type = "Buried", .date = "1 JUN 1800", .place = "York"},
                }));
  h.write_file("OUT.GED", "an older file of the same name\r\n");
  const std::string data_before = h.read_file("FAMILY.DAT");
  const std::string s_brown = "1 NOTE " + pad("S-Brown, Mary", 51);
  const std::string wedding = "2 CONT " + pad("Church wedding", 49);
  const Lines expected = with_header({
      "0 @I1@ INDI",
      "1 NAME John/Smith/",
      "1 SEX M",
      "1 BIRT ",
      "2 DATE " + pad("12 JAN 1900", 15),
      "2 PLAC " + pad("Boston", 40),
      "1 NOTE " + pad("F-Smith, Adam  M-Jones, Eve", 51),
      "2 CONT " + pad("Farmer", 49),
      "0 @I2@ INDI",
      "1 NAME John/Smith/",
      "1 SEX M",
      "1 FAMS @F1@",
      s_brown,
      wedding,
      "0 @I3@ INDI",
      "1 NAME Mary/Brown/",
      "1 SEX F",
      "1 FAMS @F1@",
      s_brown,
      wedding,
      "0 @F1@ FAM",
      "1 HUSB @I2@",
      "1 WIFE @I3@",
      "1 MARR ",
      "2 DATE " + pad("3 MAY 1925", 15),
      "2 PLAC " + pad("Salem", 40),
      "0 @I4@ INDI",
      "1 NAME Mary/Brown/",
      "1 SEX F",
      "1 CHR ",
      "2 DATE " + pad("1700/01", 15),
      "0 @I5@ INDI",
      "1 NAME Jane/Doe/",
      "1 SEX F",
      "1 FAMS @F2@",
      "0 @F2@ FAM",
      "1 WIFE @I5@",
      "1 MARR ",
      "0 @I6@ INDI",
      "1 NAME Jane/Doe/",
      "1 SEX f",
      "1 DEAT ",
      "2 DATE " + pad("/1800", 15),
      "2 PLAC " + pad("York", 40),
      "0 @I7@ INDI",
      "1 NAME Jane/Doe/",
      "1 SEX f",
      "1 BURI ",
      "2 DATE " + pad("1 JUN 1800", 15),
      "2 PLAC " + pad("York", 40),
  });
  Lines complete = expected;
  complete.push_back("0 TRLR");

  start_export(h);
  h.then([&] {  // the final key wait
    EXPECT_EQ(h.row(2), std::string(21, ' ') + "Convert LUM Data file to GEDCOM file");
    EXPECT_EQ(h.row(4), "Enter LUM Data file name: FAMILY");
    EXPECT_EQ(h.row(5), "Enter name for GEDCOM file: OUT");
    EXPECT_EQ(h.row(7), "Converting FAMILY.DAT to OUT.GED");
    EXPECT_EQ(h.row(8), " 7  of  7  records converted.");
    EXPECT_EQ(h.colour(8, 2), Screen::kCyan);
    EXPECT_EQ(h.text(12, 29, 21), "Successful Completion");
    EXPECT_EQ(h.text(13, 22, 36), "Press any key to return to Main Menu");
    EXPECT_EQ(h.colour(12, 29), Screen::kYellow);
    EXPECT_EQ(h.colour(13, 22), Screen::kYellow);
    EXPECT_EQ(h.screen().cursor_style(), CursorStyle::kWaiting);
    // Whole while the screen says so: the key changes nothing.
    EXPECT_EQ(split_lines(h.read_file("OUT.GED")), complete);
    EXPECT_EQ(h.read_file("OUT.GED"), text_of(complete));
  });
  h.any_key();
  h.run();

  EXPECT_EQ(h.read_file("OUT.GED"), text_of(complete));
  EXPECT_EQ(h.read_file("FAMILY.DAT"), data_before);
  EXPECT_EQ(h.row(4), std::string(32, ' ') + "Main Menu");
}

TEST(ExportGedcom, TheDataFileIsFoundWhateverTheCaseOfItsName) {
  Harness h;
  h.write_file("family.dat", data_file_bytes(" 1", {kBirth}));
  // Windows finds the file itself, under the name as typed.
  if (h.exists("FAMILY.DAT")) GTEST_SKIP() << "the file system ignores the case of names itself";
  start_export(h);
  h.then([&] { EXPECT_EQ(h.row(7), "Converting family.dat to OUT.GED"); });
  h.any_key();
  h.run();
  EXPECT_FALSE(h.exists("FAMILY.DAT"));
  EXPECT_EQ(split_lines(h.read_file("OUT.GED")).at(kFirstRecordLine), "0 @I1@ INDI");
}

TEST(ExportGedcom, TheProgressLineIsWholeAfterItsNumberGrows) {
  Harness h;
  h.write_file("FAMILY.DAT", data_file_bytes(" 12", {kBirth, kBirth, kBirth, kBirth, kBirth, kBirth, kBirth, kBirth,
                                                     kBirth, kBirth, kBirth, kBirth}));
  start_export(h);
  h.then([&] {
    EXPECT_EQ(h.row(8), " 12  of  12  records converted.");
    for (int column = 1; column <= 31; ++column) EXPECT_EQ(h.colour(8, column), Screen::kCyan) << column;
    EXPECT_EQ(h.row(9), "");
  });
  h.any_key();
  h.run();
  EXPECT_EQ(split_lines(h.read_file("OUT.GED")).at(kFirstRecordLine + 11 * 6), "0 @I12@ INDI");
}

TEST(ExportGedcom, AHeaderWithoutEventRecordsGivesHeaderAndTrailer) {
  struct Case {
    std::string_view count_field;
    bool empty_file;
  };
  for (Case c : {Case{" 0", false}, Case{"", false}, Case{"0", false}, Case{" -3", false}, Case{"none", false},
                 Case{"", true}}) {
    Harness h;
    h.write_file("FAMILY.DAT", c.empty_file ? std::string() : data_file_bytes(c.count_field, {kBirth}));
    start_export(h);
    h.then([&] {
      EXPECT_EQ(h.text(12, 29, 21), "Successful Completion") << c.count_field;
      EXPECT_EQ(h.row(8), "") << "no record, no progress line";
    });
    h.any_key();
    h.run();
    Lines expected = header_lines();
    expected.push_back("0 TRLR");
    EXPECT_EQ(h.read_file("OUT.GED"), text_of(expected)) << '"' << c.count_field << '"';
  }
}

TEST(ExportGedcom, RecordsBeyondTheFilesEndConvertNothing) {
  Harness h;
  std::string bytes = data_file_bytes("1000000000", {kBirth});
  // A last record cut short after 100 bytes: its place is two characters
  // and then zero bytes, like everything after it.
  bytes += data_file_bytes("", {{.name = "Jones, Mary", .sex = "F", .type = "BIRTH", .date = "1901", .place = "York"}})
               .substr(kRecordLength, 100);
  h.write_file("FAMILY.DAT", bytes);
  start_export(h);
  h.then([&] { EXPECT_EQ(h.row(8), " 1000000000  of  1000000000  records converted."); });
  h.any_key();
  h.run();
  const Lines expected = with_header({
      "0 @I1@ INDI",
      "1 NAME John/Smith/",
      "1 SEX M",
      "1 BIRT ",
      "2 DATE " + pad("12 JAN 1900", 15),
      "2 PLAC " + pad("Boston", 40),
      "0 @I2@ INDI",
      "1 NAME Mary/Jones/",
      "1 SEX F",
      "1 BIRT ",
      "2 DATE " + pad("1901", 15),
      // Zero bytes count as blanks: only the place has a text.
      "2 PLAC Yo" + std::string(38, ' '),
      "0 TRLR",
  });
  EXPECT_EQ(split_lines(h.read_file("OUT.GED")), expected);
  EXPECT_EQ(h.keyboard().polls(), 6)
      << "in the character set's read and in the record loop, one poll for each record held, one for the last";
  EXPECT_EQ(h.read_file("FAMILY.DAT"), bytes);
}

TEST(ExportGedcom, EscDuringTheCharacterSetsReadOrTheLoopDeletesTheGedcomFileAndLeavesTheDataFile) {
  // Five records: polls 1 to 5 are the character set's read, 6 to 10 the loop's.
  for (long long esc_at : {3, 8}) {
    Harness h(Harness::Storage::kMemory);
    h.write_file("FAMILY.DAT", data_file_bytes(" 5", {kBirth, kBirth, kBirth, kBirth, kBirth}));
    const std::string data_before = h.read_file("FAMILY.DAT");
    // What the screen and the GEDCOM file show at each record read.
    std::vector<std::pair<std::string, std::string>> at_reads;
    // The fault hook serves as an observer here: it notes the screen and the staged text at each
    // read of the data file and lets the read go on. at_reads has to outlive run, during which the
    // hook is called.
    h.memory()->set_fault([&](FsOperation op, const std::string& path) {
      if (op == FsOperation::kReadRecord && path == "FAMILY.DAT") {
        at_reads.emplace_back(h.row(7), h.memory()->staged("OUT.GED"));
      }
      return error_code::kNone;
    });
    start_export(h);
    h.esc_after_polls(esc_at);
    // The menu must come up at once: no key is queued to dismiss a message after Esc.
    h.then([&] { EXPECT_EQ(h.row(4), std::string(32, ' ') + "Main Menu") << esc_at; });
    h.run();
    EXPECT_EQ(h.keyboard().polls(), esc_at);
    EXPECT_FALSE(h.exists("OUT.GED")) << esc_at;
    EXPECT_EQ(h.read_file("FAMILY.DAT"), data_before) << esc_at;
    // The header record, then the character set's reads: nothing new on the
    // screen, nothing in the file.
    ASSERT_EQ(at_reads.size(), static_cast<std::size_t>(esc_at)) << esc_at;
    // A poll comes before its record's read, so the poll that finds Esc has no read after it; the
    // header record's read makes up the number. For Esc at 8 that is 1 + 5 + 2 = 8 reads: index 0
    // is the header record, 1 to 5 are the character set's pass and 6 is the first of the loop.
    for (std::size_t i = 1; i < at_reads.size() && i <= 5; ++i) {
      EXPECT_EQ(at_reads[i].first, "") << "read " << i;
      EXPECT_EQ(at_reads[i].second, "") << "read " << i;
    }
    // The GEDCOM header has to wait for the first pass, as its CHAR line needs the answer; by the
    // loop's first read it is there.
    if (esc_at == 8) {
      EXPECT_EQ(at_reads[6].first, "Converting FAMILY.DAT to OUT.GED");
      EXPECT_EQ(at_reads[6].second, text_of(header_lines())) << "the header, once the set is known";
    }
  }
}

// Where the lines are not all UTF-8 they are read in code page 437, so that
// something beyond ASCII is written and the header says UTF-8.
TEST(ExportGedcom, TheHeaderNamesTheCharacterSetOfTheBytesWritten) {
  const std::string utf8_name = "Marín López, José María";
  // A name cut to its field's 45 bytes after the lead byte of "ż".
  const std::string cut_name = std::string("Łukasiewicz-Wiśniewska, Żaneta Jadwiga Bożena").substr(0, 45);
  ASSERT_EQ(static_cast<unsigned char>(cut_name.back()), 0xC5);
  const std::string latin1 = "Mar\xEDn, Jos\xE9";
  const EventFields utf8_birth{.name = utf8_name, .sex = "M", .type = "BIRTH", .place = "Kraków"};
  const EventFields latin1_birth{.name = latin1, .sex = "M", .type = "BIRTH"};
  // Bytes above 127 where the export writes nothing of them.
  Record unwritten = event_record({.name = "Smith, John  \xE9",
                                   .sex = "M",
                                   .type = "BIRTH",
                                   .date = "1900",
                                   .place = " \xE9",
                                   .relatives = "   \xE9",
                                   .note = "   \xE9"});
  unwritten.set(event_field::kPersonNumber, "\xE9\xE9");
  unwritten.set(event_field::kReserved3, "\xE9");
  std::string unwritten_file = data_file_bytes(" 2", {{.name = "Doe, Jane", .type = "RESIDENCE", .place = "\xE9"}});
  unwritten_file.append(unwritten.data(), kRecordLength);
  std::string unwritten_after_utf8 = data_file_bytes(" 3", {utf8_birth});
  unwritten_after_utf8 += unwritten_file.substr(kRecordLength);
  // A header claiming three records where one and a half are held.
  std::string short_file = data_file_bytes(" 3", {utf8_birth, kBirth});
  short_file.resize(short_file.size() - 100);

  struct Case {
    std::string_view what;
    std::string bytes;
    std::string_view character_set;
    long long polls;  // the character set's read and the loop's
  };
  const Case cases[] = {
      {"ASCII", data_file_bytes(" 2", {kBirth, kBirth}), "ASCII", 2 + 2},
      {"UTF-8",
       data_file_bytes(" 3", {kBirth,
                              utf8_birth,
                              {.name = "山田, 花子",
                               .sex = "F",
                               .type = "Married",
                               .date = "1900",
                               .relatives = "S-Чайковский, Пётр",
                               .note = "Ślub 😀"}}),
       "UTF-8", 3 + 3},
      {"a cut UTF-8 sequence", data_file_bytes(" 2", {utf8_birth, {.name = cut_name, .type = "BIRTH"}}), "UTF-8",
       2 + 2},
      {"ANSEL bytes",
       data_file_bytes(" 1", {{.name = "Ren\xE2"
                                       "e, Marie",
                               .type = "BIRTH"}}),
       "UTF-8", 1 + 1},
      {"Latin-1 bytes after UTF-8, where the read stops",
       data_file_bytes(" 4", {utf8_birth, latin1_birth, utf8_birth, kBirth}), "UTF-8", 2 + 4},
      {"Latin-1 bytes in a spouse's name",
       data_file_bytes(" 1", {{.name = "Smith, John", .sex = "M", .type = "MARRIAGE", .relatives = "S-" + latin1}}),
       "UTF-8", 1 + 1},
      {"NUL bytes of a short file", short_file, "UTF-8", 3 + 3},
      {"bytes above 127 where nothing of them is written", unwritten_file, "ASCII", 2 + 2},
      {"the same after UTF-8", unwritten_after_utf8, "UTF-8", 3 + 3},
      {"after UTF-8, a character begun in Name and ended in Sex",
       data_file_bytes(
           " 2", {utf8_birth, {.name = "Smith, " + std::string(37, 'x') + "\xC3", .sex = "\xA9", .type = "BIRTH"}}),
       "UTF-8", 2 + 2},
  };
  for (const Case& c : cases) {
    Harness h(Harness::Storage::kMemory);
    h.write_file("FAMILY.DAT", c.bytes);
    start_export(h);
    press_final_key(h);
    h.run();
    const Lines lines = split_lines(h.read_file("OUT.GED"));
    ASSERT_GT(lines.size(), kFirstRecordLine) << c.what;
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + static_cast<long>(kFirstRecordLine)), header_lines(c.character_set))
        << c.what;
    EXPECT_EQ(lines.back(), "0 TRLR") << c.what;
    EXPECT_TRUE(valid_utf8(h.read_file("OUT.GED"))) << c.what;
    EXPECT_EQ(h.keyboard().polls(), c.polls) << c.what;
  }
}

TEST(ExportGedcom, ADataFileInThePcCharacterSetIsWrittenAsUtf8) {
  // Code page 437: ü 0x81, ç 0x87, ö 0x94, ä 0x84, ß 0xE1, Θ 0xE9, é 0x82.
  const std::string spouse = "Dupont, " + std::string(36, 'A') + "\xE9\x82";  // 46 bytes
  Harness h(Harness::Storage::kMemory);
  h.write_file(
      "FAMILY.DAT",
      data_file_bytes(" 2", {{.name = "M\x81ller, Fran\x87ois",
                              .sex = "M",
                              .type = "BIRTH",
                              .place = "K\x94ln",
                              .relatives = "F-M\x81ller, Hans  M-B\x84r, Eva",
                              .note = "\xE1"},
                             {.name = "Smith, John", .sex = "M", .type = "MARRIAGE", .relatives = "S-" + spouse}}));
  start_export(h);
  press_final_key(h);
  h.run();
  const Lines lines = split_lines(h.read_file("OUT.GED"));
  const Lines body(lines.begin() + static_cast<long>(kFirstRecordLine), lines.end());
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + static_cast<long>(kFirstRecordLine)), header_lines("UTF-8"));
  const std::string spouse_note = "1 NOTE S-Dupont, " + std::string(36, 'A') + "Θé   ";
  EXPECT_EQ(body,
            (Lines{"0 @I1@ INDI", "1 NAME François/Müller/", "1 SEX M", "1 BIRT ", "2 PLAC Köln" + std::string(36, ' '),
                   "1 NOTE F-Müller, Hans  M-Bär, Eva" + std::string(51 - 26, ' '), "2 CONT ß" + std::string(48, ' '),
                   "0 @I2@ INDI", "1 NAME John/Smith/", "1 SEX M", "1 FAMS @F1@", spouse_note,
                   // The spouse's name is cut out of the data file's bytes before they are
                   // read: the cut leaves out Θ, whose byte would begin a UTF-8 character.
                   "0 @I3@ INDI", "1 NAME " + std::string(36, 'A') + " /Dupont/", "1 SEX F", "1 FAMS @F1@", spouse_note,
                   "0 @F1@ FAM", "1 HUSB @I2@", "1 WIFE @I3@", "1 MARR ", "0 TRLR"}));
}

TEST(ExportGedcom, LineBreaksAndZeroBytesInFieldsAreWrittenAsBlanks) {
  Harness h;
  const std::string injected = "\r\n0 @I9@ INDI";
  h.write_file("FAMILY.DAT", data_file_bytes(" 2", {{.name = "Smith, John" + injected,
                                                     .sex = "\n",
                                                     .type = "BIRTH",
                                                     .date = "1900\r\n1 DEAT",
                                                     .place = std::string("Boston\0\n0 TRLR", 15),
                                                     .relatives = "F-Smith, Adam" + injected,
                                                     .note = injected},
                                                    {.name = "Smith, John",
                                                     .sex = "M",
                                                     .type = "MARRIAGE",
                                                     .relatives = "S-Jones, Mary" + injected,
                                                     .note = "\r"}}));
  start_export(h);
  press_final_key(h);
  h.run();
  // The bytes count as the blanks they are written as: the names end at
  // the pair of blanks, and the Note "\r" is a blank one, with no CONT line.
  const std::string blanks = "  0 @I9@ INDI";
  EXPECT_EQ(split_lines(h.read_file("OUT.GED")), with_header({
                                                     "0 @I1@ INDI",
                                                     "1 NAME John/Smith/",
                                                     "1 SEX  ",
                                                     "1 BIRT ",
                                                     "2 DATE " + pad("1900  1 DEAT", 15),
                                                     "2 PLAC " + pad("Boston  0 TRLR", 40),
                                                     "1 NOTE " + pad("F-Smith, Adam" + blanks, 51),
                                                     "2 CONT " + pad(blanks, 49),
                                                     "0 @I2@ INDI",
                                                     "1 NAME John/Smith/",
                                                     "1 SEX M",
                                                     "1 FAMS @F1@",
                                                     "1 NOTE " + pad("S-Jones, Mary" + blanks, 51),
                                                     "0 @I3@ INDI",
                                                     "1 NAME Mary/Jones/",
                                                     "1 SEX F",
                                                     "1 FAMS @F1@",
                                                     "1 NOTE " + pad("S-Jones, Mary" + blanks, 51),
                                                     "0 @F1@ FAM",
                                                     "1 HUSB @I2@",
                                                     "1 WIFE @I3@",
                                                     "1 MARR ",
                                                     "0 TRLR",
                                                 }));
}

TEST(ExportGedcom, OtherKeysDuringTheLoopAreTakenAndIgnored) {
  Harness h;
  h.write_file("FAMILY.DAT", data_file_bytes(" 3", {kBirth, kBirth, kBirth}));
  start_export(h);
  h.keys("ab");  // taken by the first two polls
  press_final_key(h);
  h.run();
  EXPECT_EQ(split_lines(h.read_file("OUT.GED")).back(), "0 TRLR");
  // Three records in each of two passes; the two keys neither stop the export nor add a poll.
  EXPECT_EQ(h.keyboard().polls(), 6);
}

TEST(ExportGedcom, AMissingDataFileIsAskedForAgainAndNotCreated) {
  for (std::string_view missing : {"NOSUCH", "NODIR\\FAMILY"}) {
    Harness h;
    h.write_file("FAMILY.DAT", data_file_bytes(" 1", {kBirth}));
    // The GEDCOM name is asked for only once a data file has been found, so the missing name is
    // typed alone here instead of through start_export.
    h.any_key().keys("2").type(missing);
    h.then([&] {
      EXPECT_EQ(h.text(7, 25, 31), "No such file or directory found") << missing;
      EXPECT_EQ(h.text(8, 20, 44), "Please enter the path and file name, such as");
      EXPECT_EQ(h.text(10, 27, 25), "Press any key to continue");
    });
    h.any_key();
    h.then([&] {  // the data file field waits for its first key
      EXPECT_EQ(h.row(4), "Enter LUM Data file name:") << missing;
      EXPECT_EQ(h.row(5), "");
      EXPECT_EQ(h.row(7), "");
      EXPECT_EQ(h.screen().cursor_row(), 4);
      // The prompt takes 25 columns and a blank follows, so the field begins in column 27.
      EXPECT_EQ(h.screen().cursor_column(), 27);
      EXPECT_EQ(h.screen().cursor_style(), CursorStyle::kEntry);
    });
    h.type("FAMILY").type("OUT");
    press_final_key(h);
    h.run();
    EXPECT_FALSE(h.exists("NOSUCH.DAT"));
    EXPECT_FALSE(h.exists("NODIR"));
    EXPECT_EQ(split_lines(h.read_file("OUT.GED")).back(), "0 TRLR") << missing;
  }
}

TEST(ExportGedcom, AGedcomNameInAMissingFolderIsAskedForAgainWithTheDataFileOpen) {
  Harness h;
  h.write_file("FAMILY.DAT", data_file_bytes(" 1", {kBirth}));
  start_export(h, "FAMILY", "NODIR\\OUT");
  h.then([&] { EXPECT_EQ(h.text(7, 25, 31), "No such file or directory found"); });
  h.any_key();
  h.then([&] {  // the GEDCOM file field waits; the data file is not asked for
    EXPECT_EQ(h.row(4), "Enter LUM Data file name: FAMILY");
    EXPECT_EQ(h.row(5), "Enter name for GEDCOM file:");
    EXPECT_EQ(h.screen().cursor_row(), 5);
    EXPECT_EQ(h.screen().cursor_column(), 29);
  });
  h.type("OUT");
  press_final_key(h);
  h.run();
  // Converting needs the data file that was opened before the error.
  Lines lines = split_lines(h.read_file("OUT.GED"));
  EXPECT_EQ(lines.at(kFirstRecordLine), "0 @I1@ INDI");
  EXPECT_EQ(lines.back(), "0 TRLR");
}

TEST(ExportGedcom, AFullDiskShowsItsMessageAndDeletesThePartialGedcomFile) {
  // One birth record: 16 header lines, 5 lines of the individual, the trailer.
  for (int failing_write : {1, 19, 22}) {
    Harness h(Harness::Storage::kMemory);
    h.write_file("FAMILY.DAT",
                 data_file_bytes(" 1", {{.name = "Smith, John", .sex = "M", .type = "BIRTH", .place = "Boston"}}));
    const std::string data_before = h.read_file("FAMILY.DAT");
    int writes = 0;
    h.memory()->set_fault([&](FsOperation op, const std::string& path) {
      bool fail = op == FsOperation::kWriteLine && path == "OUT.GED" && ++writes == failing_write;
      return fail ? error_code::kDiskFull : error_code::kNone;
    });
    start_export(h);
    h.then([&] {
      EXPECT_EQ(h.text(11, 6, 67), "The disk is full, please provide more room for the conversion file.")
          << "write " << failing_write;
      EXPECT_EQ(h.text(12, 27, 25), "Press any key to continue");
      EXPECT_FALSE(h.exists("OUT.GED"));  // only its temporary file was written
    });
    h.any_key();
    h.run();
    EXPECT_FALSE(h.exists("OUT.GED")) << "write " << failing_write;
    EXPECT_EQ(h.memory()->file_names(), std::vector<std::string>{"FAMILY.DAT"}) << "write " << failing_write;
    EXPECT_EQ(h.read_file("FAMILY.DAT"), data_before);
    EXPECT_EQ(h.row(4), std::string(32, ' ') + "Main Menu");
  }
}

TEST(ExportGedcom, AWriteProtectedDataFileExports) {
  Harness h(Harness::Storage::kMemory);
  h.write_file("FAMILY.DAT", data_file_bytes(" 1", {kBirth}));
  // The export only reads the data file, so opening it must not depend on write access.
  h.memory()->set_read_only("FAMILY.DAT");
  start_export(h);
  press_final_key(h);
  h.run();
  Lines lines = split_lines(h.read_file("OUT.GED"));
  EXPECT_EQ(lines.at(kFirstRecordLine), "0 @I1@ INDI");
  EXPECT_EQ(lines.back(), "0 TRLR");
  EXPECT_EQ(h.row(15), "") << "no unrecoverable error";
}

}  // namespace
}  // namespace lum::testing
