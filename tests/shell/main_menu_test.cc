#include <gtest/gtest.h>

#include "support/harness.h"

namespace lum::testing {
namespace {

TEST(TitleScreen, ShowsItsTextsAtTheirPlacesAndWaitsInCyan) {
  Harness h;
  // No key is scripted, so the run stops at the title's own key wait and the title is still on the
  // screen.
  EXPECT_FALSE(h.run().ended);
  // Reads one cell more than the rule is long, to show that it stops after 53 dashes.
  EXPECT_EQ(h.text(3, 13, 54), std::string(53, '-') + " ");
  EXPECT_EQ(h.text(4, 13, 33), "L U M E N V A L E   C O N V E R T");
  EXPECT_EQ(h.text(5, 13, 53), std::string(53, '-'));
  EXPECT_EQ(h.text(7, 33, 11), "Version 1.0");
  EXPECT_EQ(h.text(8, 33, 11), "15 Oct 1991");
  EXPECT_EQ(h.row(12), std::string(14, ' ') + "Lumenvale Convert will convert GEDCOM");
  EXPECT_EQ(h.row(13), std::string(14, ' ') + "files to LUM files and LUM files to GEDCOM files.");
  EXPECT_EQ(h.text(23, 26, 25), "Press any key to continue");
  EXPECT_EQ(h.colour(4, 13), Screen::kYellow);
  EXPECT_EQ(h.colour(23, 26), Screen::kCyan);
  EXPECT_EQ(h.screen().cursor_style(), CursorStyle::kWaiting);
  EXPECT_EQ(h.screen().cursor_row(), 24);
}

TEST(MainMenu, IsDrawnAfterAnyKeyAndEndsOnZero) {
  Harness h;
  // The menu has to be looked at before "0" is read, because ending the program blanks the rows,
  // as the loop at the end checks.
  h.any_key().then([&] {
    EXPECT_EQ(h.row(2), std::string(24, ' ') + "LUMENVALE CONVERT");
    EXPECT_EQ(h.row(4), std::string(32, ' ') + "Main Menu");
    EXPECT_EQ(h.row(9), std::string(19, ' ') + "1.  Convert GEDCOM File to LUM Data File");
    EXPECT_EQ(h.row(10), std::string(19, ' ') + "2.  Convert LUM Data File to GEDCOM File");
    EXPECT_EQ(h.row(11), std::string(19, ' ') + "3.  About Lumenvale Convert");
    EXPECT_EQ(h.row(12), std::string(19, ' ') + "0.  End");
    EXPECT_EQ(h.row(14), std::string(19, ' ') + "Please enter selection:");
    EXPECT_EQ(h.colour(14, 20), Screen::kYellow);
    EXPECT_EQ(h.screen().cursor_row(), 14);
    // The 23 characters of the question fill columns 20 to 42; one blank follows, then the cursor.
    EXPECT_EQ(h.screen().cursor_column(), 44);
    EXPECT_EQ(h.screen().cursor_style(), CursorStyle::kEntry);
  });
  h.keys("0");
  Harness::Outcome outcome = h.run();
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(h.beeps(), 0);
  for (int r = 1; r <= Screen::kRows; ++r) EXPECT_EQ(h.row(r), "") << "row " << r;
}

TEST(MainMenu, OtherKeysBeepTwiceAndAskAgain) {
  for (std::uint8_t code :
       {std::uint8_t{'a'}, std::uint8_t{'4'}, std::uint8_t{13}, std::uint8_t{27}, std::uint8_t{8}, std::uint8_t{'/'}}) {
    Harness h;
    h.any_key().key(code);
    EXPECT_FALSE(h.run().ended);
    EXPECT_EQ(h.beeps(), 2) << int(code);
    EXPECT_EQ(h.row(14), std::string(19, ' ') + "Please enter selection:") << int(code);
    EXPECT_EQ(h.screen().cursor_column(), 44);
  }
}

TEST(MainMenu, ATwoCodeKeyIsJudgedCodeByCode) {
  Harness h;
  h.any_key().extended(72);  // Up: 0 beeps twice, 72 ("H") twice more
  h.run();
  EXPECT_EQ(h.beeps(), 4);

  Harness zero;  // a scan code of 48 acts as "0"
  zero.any_key().extended(48);
  EXPECT_TRUE(zero.run().ended);
  // The two beeps belong to the leading code 0, which is not the digit "0" (code 48).
  EXPECT_EQ(zero.beeps(), 2);
}

TEST(MainMenu, TheKeyLeavingTheTitleIsDiscardedButItsSecondCodeIsAChoice) {
  Harness h;
  h.extended(48);  // the 0 leaves the title; 48 is "0" at the menu
  EXPECT_TRUE(h.run().ended);
  EXPECT_EQ(h.beeps(), 0);
}

}  // namespace
}  // namespace lum::testing
