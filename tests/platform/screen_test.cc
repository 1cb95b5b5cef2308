/*
 * Prints on a Screen of 25 rows by 80 columns, counted from 1, and reads back its text, cursor and
 * colours. Each test has a Screen of its own, so no state carries over. Much of it turns on the
 * wrap after column 80, which is held back until another character comes.
 */
#include "platform/screen.h"

#include <limits>

#include <gtest/gtest.h>

namespace lum {
namespace {

TEST(Screen, ClearingBlanksAndSendsTheCursorHome) {
  Screen s;
  s.locate(5, 7);
  s.print("x");
  s.clear();
  EXPECT_EQ(s.row_text(5), std::string(80, ' '));
  EXPECT_EQ(s.cursor_row(), 1);
  EXPECT_EQ(s.cursor_column(), 1);
}

TEST(Screen, AFullRowWrapsOnlyWhenTheNextCharacterIsWritten) {
  Screen s;
  s.locate(3, 75);
  // The six characters fill columns 75 to 80. Had the cursor gone to row 4 at once, the line end
  // below would have moved it to row 5.
  s.print("123456");
  EXPECT_EQ(s.cursor_row(), 3);
  EXPECT_EQ(s.cursor_column(), 1);  // past column 80 reads as 1
  EXPECT_EQ(s.cursor().column, 81);
  s.line_end();  // one line end: next row, no empty row
  EXPECT_EQ(s.cursor_row(), 4);
  EXPECT_EQ(s.cursor_column(), 1);

  s.locate(6, 79);
  // "a" and "b" take columns 79 and 80; "c" carries out the wrap and leaves the cursor at column 2
  // of row 7.
  s.print("abc");
  EXPECT_EQ(s.text(6, 79, 2), "ab");
  EXPECT_EQ(s.text(7, 1, 1), "c");
  EXPECT_EQ(s.cursor_row(), 7);
  EXPECT_EQ(s.cursor_column(), 2);
}

TEST(Screen, ALineEndOrAWrapOnTheLastRowScrollsUp) {
  Screen s;
  s.locate(1, 1);
  s.print("top");
  s.locate(25, 1);
  s.print_line("bottom");
  EXPECT_EQ(s.text(24, 1, 6), "bottom");
  EXPECT_EQ(s.text(1, 1, 3), "   ");
  EXPECT_EQ(s.cursor_row(), 25);

  s.locate(25, 80);
  // "y" fills the last cell; "z" wraps, which scrolls "y" up to row 24.
  s.print("yz");
  EXPECT_EQ(s.text(24, 80, 1), "y");
  EXPECT_EQ(s.text(25, 1, 1), "z");
}

TEST(Screen, NumbersAreShownAsNumberTextAndOneBlank) {
  Screen s;
  s.locate(1, 1);
  s.print_number(12);
  s.print_number(-3);
  s.print_number(0);
  // A number that is not negative has a blank in the sign's place, so 12 takes four columns with
  // the blank after it, and -3 takes three.
  EXPECT_EQ(s.text(1, 1, 10), " 12 -3  0 ");
  EXPECT_EQ(number_text(1234567890123), " 1234567890123");
  // The widest numbers fill the fixed buffer they are formed in.
  EXPECT_EQ(number_text(std::numeric_limits<long long>::min()), "-9223372036854775808");
  s.locate(2, 1);
  s.print_number(std::numeric_limits<long long>::max());
  EXPECT_EQ(s.text(2, 1, 22), " 9223372036854775807  ");
}

TEST(Screen, CursorStylesAndColours) {
  Screen s;
  s.set_colour(Screen::kCyan);
  s.locate(2, 3, CursorStyle::kWaiting);
  s.print("a");
  EXPECT_EQ(s.cell(2, 3).colour, Screen::kCyan);
  EXPECT_EQ(s.cursor().start_line, 15);
  EXPECT_EQ(s.cursor().stop_line, 0);
  EXPECT_EQ(s.cursor_style(), CursorStyle::kWaiting);
  s.locate(4, 4);  // no style named: unchanged
  EXPECT_EQ(s.cursor_style(), CursorStyle::kWaiting);
  s.locate(4, 4, CursorStyle::kEntry);
  EXPECT_EQ(s.cursor().stop_line, 15);
  s.beep();
  s.beep();
  EXPECT_EQ(s.bells(), 2);
}

}  // namespace
}  // namespace lum
