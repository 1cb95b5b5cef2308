#include "import/date_fitting.h"

#include <gtest/gtest.h>

#include <string>

namespace lum::testing {
namespace {

TEST(FitDate, KeepsWhatFitsAndMakesTheRestFitInOrder) {
  struct Case {
    std::string date, stored;
    DateFit how;
  } cases[] = {
      {"", "", DateFit::kWhole},
      {"9 FEB 1657/58", "9 FEB 1657/58", DateFit::kWhole},
      {"ABT 12 FEB 1799", "ABT 12 FEB 1799", DateFit::kWhole},  // exactly 15
      // (a) months in full, in any case, only as whole words.
      {"29 December 1812", "29 DEC 1812", DateFit::kMonthsShortened},
      {"1 september 1900", "1 SEP 1900", DateFit::kMonthsShortened},
      {"ABT 12 FEBRUARY 1799", "ABT 12 FEB 1799", DateFit::kMonthsShortened},
      {"Mayfield 12 JAN 1799", "(Mayfield 12 J)", DateFit::kCutPhrase},  // no month inside a word
      // (b) a dual year's later form dropped, when the text before is not empty.
      {"ABT 11 FEB 1731/32", "ABT 11 FEB 1731", DateFit::kDualYearCut},
      {"ABT 9 February 1657/58", "ABT 9 FEB 1657", DateFit::kDualYearCut},  // on what (a) made
      {"/1731 some more text", "(/1731 some mo)", DateFit::kCutPhrase},
      // (c) a calendar's escape made a phrase of the rest.
      {"@#DJULIAN@ 24 APR 1827", "(24 APR 1827)", DateFit::kCalendarPhrase},
      {"@#DJULIAN@ 24 APR 1827/28", "(24 APR 1827)", DateFit::kCalendarPhrase},
      {"@#DHEBREW@ 29 TISHRI 5600", "(@#DHEBREW@ 29)", DateFit::kCutPhrase},  // (c) too long
      // (d) a phrase of the first characters, blanks at their end dropped.
      {"BET 1899 AND 1905", "(BET 1899 AND)", DateFit::kCutPhrase},
      {"FROM 1900 TO 1910", "(FROM 1900 TO)", DateFit::kCutPhrase},
      {"(about the year 1900/01)", "(about the yea)", DateFit::kCutPhrase},  // no phrase inside a phrase
      {"ABT 12 abcde\xC3\xA9 1799", "(ABT 12 abcde)", DateFit::kCutPhrase},  // never half a character
  };
  std::string room;
  for (const Case& c : cases) {
    const FittedDate fitted = fit_date(c.date, room);
    EXPECT_EQ(fitted.text, c.stored) << c.date;
    EXPECT_EQ(fitted.how, c.how) << c.date;
    EXPECT_LE(fitted.text.size(), 15u) << c.date;
  }
}

}  // namespace
}  // namespace lum::testing
