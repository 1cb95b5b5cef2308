#include "shell/screen_progress.h"

#include <gtest/gtest.h>

#include "support/harness.h"

namespace lum::testing {
namespace {

TEST(ShowRecordsWritten, InCyanAtRowNineThenYellow) {
  Screen screen;
  screen.set_colour(Screen::kYellow);
  show_records_written(screen, 1, 12);
  EXPECT_EQ(screen.text(9, 40, 27), " 1  of  12  Records Written");
  EXPECT_EQ(screen.cell(9, 40).colour, Screen::kCyan);
  // The 27 characters from column 40 end in column 66, so the two colour checks cover both ends of
  // the text.
  EXPECT_EQ(screen.cell(9, 66).colour, Screen::kCyan);
  EXPECT_EQ(screen.colour(), Screen::kYellow);
}

TEST(ShowRecordsWritten, CountsPastThirtyTwoBits) {
  Screen screen;
  show_records_written(screen, 4294967297, 5000000000);
  // 44 characters from column 40: the last three wrap to row 10.
  EXPECT_EQ(screen.text(9, 40, 41) + screen.text(10, 1, 3), " 4294967297  of  5000000000  Records Written");
}

TEST(ScreenProgress, TheExportRowIsRedrawnWholeAfterItsStart) {
  Harness h(Harness::Storage::kMemory);
  Session session = h.session();
  ScreenProgress progress(session);
  progress.export_started("a.DAT", "b.GED", 12);
  progress.records_converted(1, 12);
  progress.records_converted(2, 12);
  EXPECT_EQ(h.text(7, 1, 25), "Converting a.DAT to b.GED");
  EXPECT_EQ(h.row(8), " 2  of  12  records converted.");
  // A new export (or a screen cleared meanwhile) draws the row whole.
  h.screen().clear();
  // Row 8 is blank after the clear. If the new export redrew only the changed number, the words
  // "of  12  records converted." would be missing.
  progress.export_started("a.DAT", "b.GED", 12);
  progress.records_converted(2, 12);
  EXPECT_EQ(h.row(8), " 2  of  12  records converted.");
}

}  // namespace
}  // namespace lum::testing
