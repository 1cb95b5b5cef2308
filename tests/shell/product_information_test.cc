#include <gtest/gtest.h>

#include "common/build_settings.h"
#include "support/command_output.h"
#include "support/harness.h"

namespace lum::testing {
namespace {

TEST(ProductInformation, LaysOutItsTextsAndReturnsToTheMenuOnAnyKey) {
  Harness h;
  h.any_key().keys("3").then([&] {
    EXPECT_EQ(h.row(1), std::string(29, ' ') + "Product Information");
    EXPECT_EQ(h.row(2), "");
    for (int i = 0; i < 10; ++i) {
      std::string line(settings::kProductBody[static_cast<std::size_t>(i)]);
      // Harness::row drops trailing blanks, so the expected line is trimmed the same way. For a
      // line of blanks only, find_last_not_of gives npos, npos + 1 is 0, and the result is "".
      EXPECT_EQ(h.row(3 + i), line.substr(0, line.find_last_not_of(' ') + 1)) << "row " << 3 + i;
    }
    // This line fills row 4 to its last column, so the loop above also shows that a full row is
    // not followed by an extra empty one.
    EXPECT_EQ(settings::kProductBody[1].size(), 80u);
    EXPECT_EQ(h.row(13), "");
    EXPECT_EQ(h.row(14), std::string(21, ' ') + "Send any comments or suggestions to:");
    EXPECT_EQ(h.row(15), "");
    EXPECT_EQ(h.row(16), std::string(30, ' ') + std::string(settings::kContactLines[0]));
    EXPECT_EQ(h.row(17), std::string(31, ' ') + std::string(settings::kContactLines[1]));
    EXPECT_EQ(h.row(18), std::string(29, ' ') + std::string(settings::kContactLines[2]));
    EXPECT_EQ(h.row(19), std::string(32, ' ') + std::string(settings::kContactLines[3]));
    EXPECT_EQ(h.row(20), "");
    EXPECT_EQ(h.row(21), std::string(21, ' ') + "Press any key to return to Main Menu");
    EXPECT_EQ(h.colour(21, 22), Screen::kCyan);
    EXPECT_EQ(h.colour(14, 22), Screen::kYellow);
    EXPECT_EQ(h.screen().cursor_style(), CursorStyle::kWaiting);
  });
  h.esc().then([&] {
    EXPECT_EQ(h.text(4, 33, 9), "Main Menu");
    EXPECT_EQ(h.colour(4, 33), Screen::kYellow);
  });
  h.keys("0");
  EXPECT_TRUE(h.run().ended);
  EXPECT_EQ(h.beeps(), 0);
}

// The screen's terms are LICENSE's: its licence and its copyright line, word
// for word.
TEST(ProductInformation, StatesTheLicenceAndTheCopyrightLineOfLicense) {
  std::string licence = read_text_file(LUM_SOURCE_DIR "/LICENSE");
  std::string first_line = licence.substr(0, licence.find('\n'));
  EXPECT_EQ(first_line, std::string(settings::kLicenceName) + " License");
  EXPECT_NE(licence.find("\n" + std::string(settings::kCopyrightLine) + "\n"), std::string::npos)
      << "LICENSE's copyright line is not " << settings::kCopyrightLine;
  Harness h;
  h.any_key().keys("3").then([&] {
    std::string body;
    for (int row = 3; row <= 12; ++row) body += h.row(row) + "\n";
    EXPECT_NE(body.find("free software under the MIT licence"), std::string::npos) << body;
    EXPECT_NE(body.find(std::string(settings::kCopyrightLine)), std::string::npos) << body;
    EXPECT_EQ(body.find("on request"), std::string::npos) << body;
    EXPECT_EQ(body.find("unchanged"), std::string::npos) << body;
  });
  h.esc().keys("0");
  EXPECT_TRUE(h.run().ended);
}

TEST(ProductInformation, ATwoCodeKeyLeavesOnItsFirstCodeAndTheSecondIsAMenuChoice) {
  Harness h;
  h.any_key().keys("3").extended(48);  // scan code 48 is read as "0" by the menu
  // Were the second code dropped with the first, the script would run out at the menu and `ended`
  // would be false.
  EXPECT_TRUE(h.run().ended);
}

}  // namespace
}  // namespace lum::testing
