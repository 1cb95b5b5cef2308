/*
 * Feeds GEDCOM lines one at a time to a RecordAssembler and checks what reaches its sink, and in
 * what order. Each test goes through assemble(), which builds a family index from prepared lines,
 * runs the input and returns the sink's log. Stored lines and record closes share that one log, so
 * a close that comes too early, too late or twice shows up as a difference.
 */
#include "import/record_assembler.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace lum::testing {
namespace {

class LoggingSink : public RecordSink {
 public:
  // The view does not own its text, so the log keeps a copy that outlives the call.
  void store(std::string_view line) override { log.emplace_back(line); }
  // A marker that none of the input lines equals, so a close cannot be mistaken for a stored line.
  void close_record() override { log.emplace_back("<close>"); }
  std::vector<std::string> log;
};

// The log is copied out before the assembler is destroyed, so a record still open after the last
// line shows no "<close>". That is why each test's input ends with "0 TRLR".
std::vector<std::string> assemble(const std::vector<std::string>& family_index,
                                  const std::vector<std::string>& gedcom) {
  FamilyIndex families(family_index);
  LoggingSink sink;
  RecordAssembler assembler(families, sink);
  for (const std::string& line : gedcom) assembler.take(line);
  return sink.log;
}

// A family's reference is followed by a name line and a reference for each parent it has. @F2@ has
// a mother only; @F3@ has neither, so the next line already belongs to something else.
const std::vector<std::string> kFamilies = {
    "@F1@", "1 FATH John /Smith/", "@I1@", "1 MOTH Mary /Jones/", "@I2@",
    "@F2@", "1 MOTH Ann /Lee/",    "@I3@", "@F3@",                "0 TRLR",
};

TEST(RecordAssembler, CollectsRecordsWithTheirParentLines) {
  // The families are looked up in the order F2, F1, F3, F1, F9: backwards, repeatedly and once in
  // vain, so a result must not depend on the index's own order.
  std::vector<std::string> log = assemble(kFamilies, {
                                                         "0 HEAD",
                                                         "1 FAMC @F2@",  // outside a record
                                                         "0 @I1@ INDI",
                                                         "1 NAME A /B/",
                                                         "1 FAMC @F1@",
                                                         "1 FAMC @F3@",  // a family without parents
                                                         "0 @S1@ SOUR",
                                                         "1 NOTE of the source",
                                                         "0 @F1@ FAM",
                                                         "1 HUSB @I1@",
                                                         "0 TR",
                                                         "1 NOTE after it",
                                                         "0 @I9@ INDI",
                                                         "1 FAMC @F9@",  // not in the index
                                                         "0 @I8@ INDI",
                                                         "0 TRLR",
                                                     });
  std::vector<std::string> expected = {
      // Parent lines appended outside a record belong to the next one.
      "1 MOTH Ann /Lee/", "2 MNUM @I3@",
      "0 @I1@ INDI", "1 NAME A /B/",
      // Parents always father first, each before the line that caused it.
      "1 FATH John /Smith/", "2 FNUM @I1@", "1 MOTH Mary /Jones/", "2 MNUM @I2@", "1 FAMC @F1@",
      "1 FAMC @F3@",
      "<close>",  // a source closes the individual; its lines are not collected
      // The family header stands before and after its parent lines.
      "0 @F1@ FAM", "1 FATH John /Smith/", "2 FNUM @I1@", "1 MOTH Mary /Jones/", "2 MNUM @I2@",
      "0 @F1@ FAM", "1 HUSB @I1@",
      "<close>",  // "0 TR"
      "0 @I9@ INDI", "1 FAMC @F9@",
      "<close>",
      "0 @I8@ INDI",
      "<close>",  // "0 TRLR"
  };
  EXPECT_EQ(log, expected);
}

// Header, 120 notes and "1 BURI" make 122 stored lines at log[0] to log[121]; the close is the
// 123rd entry. The index holds no family, so no parent lines add to the count.
TEST(RecordAssembler, KeepsEveryLineOfALongRecord) {
  std::vector<std::string> gedcom = {"0 @I1@ INDI"};
  for (int n = 0; n < 120; ++n) gedcom.push_back("2 NOTE line " + std::to_string(n));
  gedcom.push_back("1 BURI");
  gedcom.push_back("0 TRLR");
  std::vector<std::string> log = assemble({"0 TRLR"}, gedcom);
  ASSERT_EQ(log.size(), 123u);
  EXPECT_EQ(log[121], "1 BURI");
  EXPECT_EQ(log[122], "<close>");
}

TEST(RecordAssembler, ShortLinesAndOddHeaders) {
  std::vector<std::string> log = assemble({"", "1 FATH X", "@I1@", "0 TRLR"},
                                          {
                                              "0 @I2@ indi",  // no header: nothing to close
                                              "@ FAM",        // a header whose reference is ""
                                              "1 FAMC",       // looks up "" as well
                                              "0",            // no level-0 line: collected
                                              "0 TRLR",
                                          });
  // The same family is found twice, first for the header and then for "1 FAMC", so its parent
  // lines appear twice. Only the header is stored on both sides of them.
  std::vector<std::string> expected = {"@ FAM",    "1 FATH X",    "2 FNUM @I1@", "@ FAM",   "1 FATH X",
                                       "2 FNUM @I1@", "1 FAMC", "0",           "<close>"};
  EXPECT_EQ(log, expected);
}

}  // namespace
}  // namespace lum::testing
