#include "import/line_index.h"

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/locations.h"

namespace lum::testing {
namespace {

// The table is built at the first look-up; a line added later would be
// missing from it, so adding one then is refused.
TEST(LineIndex, RefusesALineAddedAfterTheFirstLookUp) {
  LineIndex index;
  index.add_line("@I1@");
  index.add_line("1 NAME One");
  EXPECT_EQ(index.find("1 NAME One", 0).line, 1u);
  EXPECT_THROW(index.add_line("@I2@"), std::logic_error);
  EXPECT_EQ(index.line_count(), 2u);
}

// Lines on both sides of kLongLine, the longer ones kept in the scratch
// file, among short ones: each is found where it stands (a repeated one from
// the position on), none is taken for another of its length, and reading on
// from a line gives every later one whole.
TEST(LineIndex, LinesKeptInTheScratchFileAreFoundAndReadBackWhole) {
  const std::size_t kept = LineIndex::kLongLine;
  const std::vector<std::string> lines = {
      "@I1@",
      std::string(kept, 'a'),      // the longest held in memory
      std::string(kept + 1, 'a'),  // the shortest kept aside
      "@I2@",
      std::string(kept + 1, 'a'),                // a repeat of line 2
      "b" + std::string(kept, 'a'),              // of line 2's length, its first byte other
      std::string(kept, 'a') + "b",              // ... its last byte other
      std::string(300 * 1024, 'n') + " /Long/",  // a long name
      "",
  };
  LineIndex index;
  for (const std::string& line : lines) index.add_line(line);
  struct Case {
    std::string sought;
    std::size_t from;
    std::size_t line;
  };
  const Case cases[] = {
      {lines[1], 0, 1},
      {lines[2], 0, 2},
      {lines[2], 3, 4},
      {lines[2], 5, 2},  // after the last copy: the first one
      {lines[5], 0, 5},
      {lines[6], 0, 6},
      {lines[7], 0, 7},
      {std::string(kept + 1, 'c'), 0, LineIndex::kNone},
      {std::string(kept + 2, 'a'), 0, LineIndex::kNone},
      {"", 0, 8},
  };
  for (const Case& c : cases) {
    const LineIndex::Cursor found = index.find(c.sought, c.from);
    EXPECT_EQ(found.line, c.line) << c.sought.size() << " bytes from " << c.from;
    if (found.line != LineIndex::kNone) {
      EXPECT_EQ(index.text(found), c.sought);
    }
  }
  LineIndex::Cursor at = index.cursor(0);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    EXPECT_EQ(at.line, n);
    EXPECT_EQ(index.text(at), lines[n]) << "line " << n;
    EXPECT_EQ(index.line(n), lines[n]) << "line " << n;
    // Sought by the very text it handed out: the first line of that text.
    EXPECT_EQ(index.find(index.line(n), 0).line, n == 4 ? 2u : n) << "line " << n;
    if (n + 1 < lines.size()) at = index.next(at);
  }
}

// Lines stored at the end of a block, on the first block boundary (where the
// first block has grown to its whole size) and on the second: a line that
// fills its block exactly, one that would stand across the boundary, a block
// left with less room than a line's header or with exactly that, and long
// lines (kept in the scratch file) in the same places. Every line is read
// back, on from the one before and by its number, and found, also the
// repeats after the boundary. An index kept alive meanwhile lets each case
// take the blocks the one before gave up.
TEST(LineIndex, LinesAtTheEndOfABlockAreReadAndFoundWhole) {
  const std::size_t header = LineIndex::stored_bytes(0);
  const std::size_t long_line = LineIndex::kLongLine + 1;
  struct Case {
    const char* what;
    std::size_t rest;    // the room left in the block before the line
    std::size_t length;  // the line's
  };
  const Case cases[] = {
      {"fills the block", 40, 40 - header},
      {"one byte too long", 40, 41 - header},
      {"leaves less than a header", 40, 37 - header},
      {"leaves a header", 40, 40 - 2 * header},
      {"long, fills the block", LineIndex::stored_bytes(long_line), long_line},
      {"long, one byte too long", LineIndex::stored_bytes(long_line) - 1, long_line},
      {"after a full block", 0, 5},
  };
  LineIndex kept;
  kept.add_line("@I1@");
  for (const std::size_t boundary : {LineIndex::kBlock, 2 * LineIndex::kBlock}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(boundary));
      std::vector<std::string> lines;
      std::size_t used = 0;
      auto add = [&](std::string line) {
        used += LineIndex::stored_bytes(line.size());
        lines.push_back(std::move(line));
      };
      auto filler = [&](std::size_t length) {
        std::string line = std::to_string(lines.size()) + "x";
        add(line + std::string(length - line.size(), 'f'));
      };
      const std::size_t full = LineIndex::stored_bytes(LineIndex::kLongLine);
      while (boundary - used - c.rest > 2 * full) filler(LineIndex::kLongLine);
      const std::size_t two = boundary - used - c.rest;  // in two lines, each at most kLongLine
      filler(two / 2 - header);
      filler(two - two / 2 - header);
      ASSERT_EQ(used, boundary - c.rest);
      const std::string edge(c.length, 'e');
      add(edge);
      add("after");
      add(edge);
      add(lines[1]);
      add(std::string(long_line, 'l'));
      add("last");

      LineIndex index;
      for (const std::string& line : lines) index.add_line(line);
      ASSERT_EQ(index.line_count(), lines.size());
      const std::size_t edge_line = lines.size() - 6;
      LineIndex::Cursor at = index.cursor(0);
      for (std::size_t n = 0; n < lines.size(); ++n) {
        ASSERT_EQ(index.text(at), lines[n]) << "line " << n;
        ASSERT_EQ(index.line(n), lines[n]) << "line " << n;
        if (n + 1 < lines.size()) at = index.next(at);
      }
      for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::size_t first = n == edge_line + 2 ? edge_line : n == edge_line + 3 ? 1 : n;
        EXPECT_EQ(index.find(lines[n], 0).line, first) << "line " << n;
        EXPECT_EQ(index.find(lines[n], n).line, n) << "line " << n;
      }
      EXPECT_EQ(index.text(index.find(edge, edge_line + 1)), edge);
      EXPECT_EQ(index.find("lost", 0).line, LineIndex::kNone);
    }
  }
  EXPECT_EQ(kept.find("@I1@", 0).line, 0u);
}

// A scratch file that cannot take a line (here a file-size limit) is an
// error of the program, at its own location, and not a crash.
TEST(LineIndex, AScratchFileThatCannotTakeALineIsAProgramError) {
  auto add_beyond_the_limit = [] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{512, 512};
    setrlimit(RLIMIT_FSIZE, &limit);
    LineIndex index;
    try {
      index.add_line(std::string(2 * LineIndex::kLongLine, 'x'));
    } catch (const ProgramError& error) {
      std::exit(error.code == error_code::kFileTooLarge && error.location == loc::kLongLineScratch ? 0 : 2);
    }
    std::exit(1);
  };
  EXPECT_EXIT(add_beyond_the_limit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace lum::testing
