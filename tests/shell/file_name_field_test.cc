#include "shell/file_name_field.h"

#include <gtest/gtest.h>

#include "shell/operation.h"
#include "support/harness.h"

namespace lum::testing {
namespace {

struct Typed {
  std::string name;
  long long beeps;
};

// Types the keys into a field that starts at row 4, column 25.
Typed type_into_field(Harness& h, const std::vector<std::uint8_t>& keys) {
  // These keys join the end of the script, behind what the caller has queued. The dot test uses
  // this: its "ab." and the check on the message come first, then "qx" and Enter.
  for (std::uint8_t k : keys) h.key(k);
  Session session = h.session();
  h.screen().locate(4, 25, CursorStyle::kEntry);
  std::string name = file_name_field(session);
  return Typed{name, h.beeps()};
}

std::vector<std::uint8_t> codes(std::string_view text) { return {text.begin(), text.end()}; }
std::vector<std::uint8_t> operator+(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
const std::vector<std::uint8_t> kEnter{13};
const std::vector<std::uint8_t> kBackspace{8};

TEST(FileNameField, EditsTheNameByThePcRules) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> keys;
    std::string name;
    long long beeps;
  };
  const std::vector<Case> cases = {
      {"Enter alone", kEnter, "", 0},
      {"Backspace on an empty field", kBackspace + kEnter, "", 1},
      {"ten letters", codes("abcdefghij") + kEnter, "abcdefgh", 2},
      {"a drive and a path", codes("c:\\lum\\smith") + kEnter, "c:\\lum\\smith", 0},
      {"eight letters in each part", codes("abcdefgh\\ijklmnopq") + kEnter, "abcdefgh\\ijklmnop", 1},
      {"a slash only beeps", codes("ab/c") + kEnter, "abc", 1},
      {"backspace over a separator keeps the count going from where it was",
       codes("abcdefgh\\") + kBackspace + codes("ijklmnopq") + kEnter, "abcdefghijklmnop", 1},
      {"backspace lets one more letter in", codes("abcdefgh") + kBackspace + codes("xy") + kEnter, "abcdefgx", 1},
      {"a two-code key adds both codes and counts two",
       codes("abcdef") + std::vector<std::uint8_t>{0, 72} + codes("z") + kEnter, std::string("abcdef\0H", 8), 1},
      {"control codes and blanks are characters", std::vector<std::uint8_t>{9, ' ', 1} + kEnter, "\t \x01", 0},
  };
  for (const Case& c : cases) {
    Harness h;
    Typed typed = type_into_field(h, c.keys);
    EXPECT_EQ(typed.name, c.name) << c.what;
    EXPECT_EQ(typed.beeps, c.beeps) << c.what;
  }
}

TEST(FileNameField, BackspaceBlanksTheLastCellAndLeavesTheCursorBehindTheName) {
  Harness h;
  Typed typed = type_into_field(h, codes("abcde") + kBackspace + kEnter);
  EXPECT_EQ(typed.name, "abcd");
  EXPECT_EQ(h.text(4, 25, 6), "abcd  ");
  EXPECT_EQ(h.screen().cursor_row(), 4);
  // Four letters from column 25 fill columns 25 to 28, so the cursor belongs in 29, on the cell
  // that held the e.
  EXPECT_EQ(h.screen().cursor_column(), 29);
  EXPECT_EQ(h.screen().cursor_style(), CursorStyle::kEntry);
}

TEST(FileNameField, ADotShowsTheNoExtensionsMessageUntilAKey) {
  Harness h;
  h.keys("ab.").then([&] {
    EXPECT_EQ(h.row(7), "      File names should not include extensions such as '.dat' or '.ged'.");
    EXPECT_EQ(h.text(8, 27, 25), "Press any key to continue");
    EXPECT_EQ(h.screen().cursor_style(), CursorStyle::kWaiting);
    EXPECT_EQ(h.beeps(), 1);
  });
  Typed typed = type_into_field(h, codes("qx") + kEnter);  // q closes the message
  EXPECT_EQ(typed.name, "abx");
  EXPECT_EQ(h.row(7), "");
  EXPECT_EQ(h.row(8), "");
}

TEST(FileNameField, ANameLongerThanTheRowGoesOnOnTheNextRow) {
  Harness h;
  std::vector<std::uint8_t> keys;
  for (int part = 0; part < 8; ++part) keys = keys + codes("abcdefg\\");  // 64 characters
  Typed typed = type_into_field(h, keys + kBackspace + kEnter);
  ASSERT_EQ(typed.name.size(), 63u);
  // Columns 25 to 80 hold 56 characters. Of the 63 left after Backspace, 7 go to row 5, and the
  // cursor stands behind them in column 8; the eighth cell there held the erased backslash.
  EXPECT_EQ(h.text(4, 25, 56), typed.name.substr(0, 56));
  EXPECT_EQ(h.text(5, 1, 8), typed.name.substr(56) + " ");
  EXPECT_EQ(h.screen().cursor_row(), 5);
  EXPECT_EQ(h.screen().cursor_column(), 8);
}

TEST(FileNameField, EscEndsInReturnToMenuEvenWithANameTyped) {
  Harness h;
  EXPECT_THROW(type_into_field(h, codes("abc") + std::vector<std::uint8_t>{27}), ReturnToMenu);
}

}  // namespace
}  // namespace lum::testing
