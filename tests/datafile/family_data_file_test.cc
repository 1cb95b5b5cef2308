/*
 * Drives a data file over an in-memory file system and compares the resulting bytes, so offsets,
 * padding and cuts are checked exactly. The writing tests put the header down first, fill event
 * records through the shared current record, and publish the file before looking at its bytes. The
 * reading tests plant the bytes themselves and check what comes back. Records are 256 bytes long
 * and numbered from 1, the header being the first.
 */
#include "datafile/family_data_file.h"

#include <gtest/gtest.h>

#include "platform/file_table.h"
#include "support/memory_file_system.h"

namespace lum::testing {
namespace {

constexpr Location kAt{1};

class DataFileTest : public ::testing::Test {
 protected:
  MemoryFileSystem fs;
  FileTable files{fs};
  // Each member is built from the one before, so this order of declaration must stay. The 3 is the
  // file number that publish takes in the tests.
  FamilyDataFile data{files, 3};
};

TEST_F(DataFileTest, TheCompletedHeaderHoldsTheCountTitleAndReservedFields) {
  data.open("FAMILY.DAT", true, kAt);
  data.write_header(1, "", kAt);
  EXPECT_EQ(data.next_record_number(), 2);
  // The second header overwrites the first in place: the next record stays 2 and the file stays
  // 256 bytes long, although the count says 37.
  data.write_header(37, kCompleteTitle, kAt);
  EXPECT_EQ(data.next_record_number(), 2);
  files.publish(3, kAt);
  const std::string& bytes = fs.file("FAMILY.DAT");
  ASSERT_EQ(bytes.size(), 256u);
  EXPECT_EQ(bytes.substr(0, 21), std::string(" ") + " 37       " + "0         ");
  EXPECT_EQ(bytes.substr(21), std::string(kCompleteTitle) + std::string(211, ' '));
}

TEST_F(DataFileTest, EventRecordsGoOneAfterTheOtherWithEveryFieldAtItsOffset) {
  data.open("F.DAT", true, kAt);
  data.write_header(1, "", kAt);
  data.clear_event_record();  // the header shares the current record
  Record& r = data.current();
  r.set(event_field::kName, std::string(50, 'N'));  // cut to 45
  r.set(event_field::kSex, "M");
  r.set(event_field::kPersonNumber, "000012");
  r.set(event_field::kEventType, "BIRTH");
  r.set(event_field::kEventDate, "1 JAN 1900");
  r.set(event_field::kEventPlace, "Boston");
  r.set(event_field::kRelatives, "F-Smith, John  M-Jones, Mary");
  r.set(event_field::kFatherNumber, "000007");
  r.set(event_field::kMotherNumber, "000008");
  r.set(event_field::kNote, std::string(60, 'n'));  // cut to 49
  data.write_event_record(kAt);
  EXPECT_EQ(data.current().get(event_field::kName), std::string(45, ' '));  // cleared after the write
  data.write_event_record(kAt);
  data.write_header(2, kCompleteTitle, kAt);
  files.publish(3, kAt);

  const std::string& bytes = fs.file("F.DAT");
  ASSERT_EQ(bytes.size(), 3 * 256u);
  std::string rec = bytes.substr(256, 256);
  // The widths fill the record: 19 + 45 + 1 + 6 + 12 + 15 + 40 + 51 + 6 + 6 + 6 + 49 = 256.
  std::string expected = std::string(19, ' ') + std::string(45, 'N') + "M" + "000012" + "BIRTH       " +
                         "1 JAN 1900     " + "Boston" + std::string(34, ' ') + "F-Smith, John  M-Jones, Mary" +
                         std::string(23, ' ') + "000007" + "000008" + std::string(6, ' ') + std::string(49, 'n');
  EXPECT_EQ(rec, expected);
  EXPECT_EQ(bytes.substr(512), std::string(256, ' '));
}

TEST_F(DataFileTest, ReadingBeyondTheEndGivesZeroBytes) {
  // Record 2 starts at byte 256 and finds 100 bytes there; the other 156 must come back as zeros.
  fs.set_file("F.DAT", std::string(256 + 100, 'x'));
  data.open("F.DAT", false, kAt);
  data.read_event_record(2, kAt);
  EXPECT_EQ(std::string(data.current().data(), 100), std::string(100, 'x'));
  EXPECT_EQ(std::string(data.current().data() + 100, 156), std::string(156, '\0'));
  // Record 9 would start at 8 * 256 = 2048, past the end, and no 'x' of the previous read may
  // remain.
  data.read_event_record(9, kAt);
  EXPECT_EQ(std::string(data.current().data(), 256), std::string(256, '\0'));
}

TEST_F(DataFileTest, ARecordNumberBelowOneIsError63) {
  data.open("F.DAT", true, kAt);
  try {
    // A location other than kAt shows that the error carries the one given to the failing call.
    data.read_event_record(0, Location{42});
    FAIL();
  } catch (const ProgramError& e) {
    EXPECT_EQ(e.code, error_code::kBadRecordNumber);
    EXPECT_EQ(e.location, Location{42});
  }
}

TEST(RecordCount, IsReadAfterLeadingBlanksUpToTheFirstOtherCharacter) {
  struct Case {
    std::string field;
    std::int64_t count;
  };
  // Without a digit after the blanks the count is 0, also for ten zero bytes; " 12x5" stops at the
  // x and gives 12.
  for (const Case& c : std::initializer_list<Case>{{" 12       ", 12},
                                                   {"12        ", 12},
                                                   {"  12      ", 12},
                                                   {"          ", 0},
                                                   {std::string(10, '\0'), 0},
                                                   {" x12      ", 0},
                                                   {" 12x5     ", 12},
                                                   {" -3       ", -3},
                                                   {" 999999999", 999999999}}) {
    EXPECT_EQ(parse_record_count(c.field), c.count) << '"' << c.field << '"';
  }
}

TEST_F(DataFileTest, ReadHeaderOfAnEmptyFileIsZero) {
  fs.set_file("E.DAT", "");
  data.open("E.DAT", false, kAt);
  EXPECT_EQ(data.read_header(kAt), 0);
}

}  // namespace
}  // namespace lum::testing
