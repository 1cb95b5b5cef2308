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

const std::vector<std::string> kFamilies = {
    "@F1@",   "1 FATH John /Smith/", "@I1@", "1 MOTH Mary /Jones/", "@I2@", "@F2@", "1 MOTH Ann /Lee/", "@I3@", "@F3@",
    "0 TRLR",
};

TEST(RecordAssembler, CollectsRecordsWithTheirParentLines) {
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
      // A FAMC line outside an individual's record adds nothing.
      "0 @I1@ INDI", "1 NAME A /B/", "1 FAMC @F1@", "1 FAMC @F3@",
      // The chosen family's parents, father first, as the record closes.
      "1 FATH John /Smith/", "2 FNUM @I1@", "1 MOTH Mary /Jones/", "2 MNUM @I2@",
      "<close>",  // a source closes the individual; its lines are not collected
      // The family header stands before and after its parent lines.
      "0 @F1@ FAM", "1 FATH John /Smith/", "2 FNUM @I1@", "1 MOTH Mary /Jones/", "2 MNUM @I2@", "0 @F1@ FAM",
      "1 HUSB @I1@",
      "<close>",  // "0 TR"
      "0 @I9@ INDI", "1 FAMC @F9@", "<close>", "0 @I8@ INDI",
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
  // A FAMC line of a family's record adds nothing to it.
  std::vector<std::string> expected = {"@ FAM", "1 FATH X", "2 FNUM @I1@", "@ FAM", "1 FAMC", "0", "<close>"};
  EXPECT_EQ(log, expected);
}

// A child of several families: the parents of one, chosen by its FAMC lines
// and their PEDI lines, one row per case.
TEST(RecordAssembler, AChildTakesBothParentsFromOneFamily) {
  const std::vector<std::string> families = {
      "@B@",
      "1 FATH Birth /Father/",
      "@I1@",
      "1 MOTH Birth /Mother/",
      "@I2@",
      "@A@",
      "1 FATH Adoptive /Father/",
      "@I3@",
      "1 MOTH Adoptive /Mother/",
      "@I4@",
      "@W@",
      "1 MOTH Widow /Only/",
      "@I5@",
      "@N@",
      "0 TRLR",
  };
  const std::vector<std::string> birth = {"1 FATH Birth /Father/", "2 FNUM @I1@", "1 MOTH Birth /Mother/",
                                          "2 MNUM @I2@"};
  const std::vector<std::string> adoptive = {"1 FATH Adoptive /Father/", "2 FNUM @I3@", "1 MOTH Adoptive /Mother/",
                                             "2 MNUM @I4@"};
  const std::vector<std::string> widow = {"1 MOTH Widow /Only/", "2 MNUM @I5@"};
  struct Case {
    const char* what;
    std::vector<std::string> lines;  // after "0 @I9@ INDI"
    std::vector<std::string> parents;
  } cases[] = {
      {"birth first, no PEDI", {"1 FAMC @B@", "1 FAMC @A@"}, birth},
      {"adoptive first, no PEDI: the first", {"1 FAMC @A@", "1 FAMC @B@"}, adoptive},
      {"adoptive first with its PEDI", {"1 FAMC @A@", "2 PEDI adopted", "1 FAMC @B@"}, birth},
      {"both with PEDI, birth second", {"1 FAMC @A@", "2 PEDI adopted", "1 FAMC @B@", "2 PEDI Birth"}, birth},
      {"birth first with its PEDI", {"1 FAMC @B@", "2 PEDI BIRTH", "1 FAMC @A@", "2 PEDI adopted"}, birth},
      {"only the first PEDI counts", {"1 FAMC @A@", "2 PEDI foster", "2 PEDI birth", "1 FAMC @B@"}, birth},
      {"a PEDI after a level-1 line is no longer the FAMC's",
       {"1 FAMC @A@", "1 NOTE x", "2 PEDI adopted", "1 FAMC @B@"},
       adoptive},
      {"none by birth: the first with parents",
       {"1 FAMC @N@", "1 FAMC @A@", "2 PEDI adopted", "1 FAMC @W@", "2 PEDI foster"},
       adoptive},
      {"a family without parents is passed over", {"1 FAMC @N@", "1 FAMC @W@"}, widow},
      {"a family not in FAM.TMP is passed over", {"1 FAMC @X@", "1 FAMC @B@"}, birth},
      {"PEDI matched whole", {"1 FAMC @A@", "2 PEDIGREE birth", "2 PEDI adopted", "1 FAMC @B@"}, birth},
      {"no family with parents", {"1 FAMC @N@"}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> gedcom = {"0 @I9@ INDI"};
    gedcom.insert(gedcom.end(), c.lines.begin(), c.lines.end());
    gedcom.push_back("0 TRLR");
    std::vector<std::string> expected = gedcom;
    expected.pop_back();
    expected.insert(expected.end(), c.parents.begin(), c.parents.end());
    expected.push_back("<close>");
    EXPECT_EQ(assemble(families, gedcom), expected) << c.what;
  }
}

}  // namespace
}  // namespace lum::testing
