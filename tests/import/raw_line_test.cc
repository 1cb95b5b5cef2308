// The lines that passes 2 and 3 pass over unread, told from their bytes as
// the file holds them, against what the reader makes of the same bytes.

#include "import/raw_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "import/data_file_pass.h"
#include "import/gedcom_text.h"
#include "import/index_passes.h"
#include "support/memory_file_system.h"

namespace lum::testing {
namespace {

using PassedOver = bool (*)(RawLine);

// The lines each pass's tests act on, as the reader hands them out.
bool pass_2_acts_on(std::string_view line) {
  return begins_with(line, "0 TRLR") || begins_with(line, "1 HUSB") || begins_with(line, "1 WIFE") ||
         begins_with(line, "1 FAMC") || ends_with(line, "@ FAM") || ends_with(line, "@ INDI");
}

bool pass_3_acts_on(std::string_view line) {
  return ends_with(line, "@ FAM") || ends_with(line, "@ INDI") || begins_with(line, "0 ") || begins_with(line, "1 ") ||
         begins_with(line, "2 DATE") || begins_with(line, "2 PLAC") || begins_with(line, "2 FNUM") ||
         begins_with(line, "2 MNUM");
}

struct Pass {
  const char* name;
  PassedOver passed_over;
  bool (*acts_on)(std::string_view);
};
const Pass kPass2 = {"pass 2", passed_over_by_family_index, pass_2_acts_on};
const Pass kPass3 = {"pass 3", passed_over_by_assembly, pass_3_acts_on};

// The readings of passes 2 and 3: UTF-8 handed on as it is, UTF-8 with stray
// bytes, and the three legacy sets.
std::vector<LineDecoding> every_reading() {
  return {LineDecoding::known(TextEncoding::kUtf8, true), LineDecoding::known(TextEncoding::kUtf8, false),
          LineDecoding::known(TextEncoding::kAnsel, false), LineDecoding::known(TextEncoding::kCp1252, false),
          LineDecoding::known(TextEncoding::kCp437, false)};
}

// Which lines of the file the pass passes over, read once through
// next_unless() and once through next(): a line kept must be next()'s, a line
// passed over empty and, as next() reads it, none that the pass acts on.
std::vector<bool> passed_over(const std::string& bytes, LineDecoding decoding, const Pass& pass) {
  MemoryFileSystem fs;
  fs.set_file("f.ged", bytes);
  FileTable files(fs);
  const InputHandle first = files.open_input(1, "f.ged", Location{0});
  const InputHandle second = files.open_input(2, "f.ged", Location{0});
  LineDecoding other = decoding;
  GedcomLineReader sparing(files, first, decoding);
  GedcomLineReader whole(files, second, other);
  std::vector<bool> lines;
  while (!files.at_end(1, Location{0})) {
    std::string_view line;
    const bool kept = sparing.next_unless(pass.passed_over, Location{0}, line);
    const std::string read(whole.next(Location{0}));
    EXPECT_EQ(std::string(line), kept ? read : "") << pass.name << ": \"" << read << '"';
    if (!kept) {
      EXPECT_FALSE(pass.acts_on(read)) << pass.name << " passes over \"" << read << '"';
    }
    lines.push_back(!kept);
  }
  EXPECT_TRUE(files.at_end(2, Location{0}));
  return lines;
}

// ASCII text as UTF-16 behind its byte-order mark.
std::string utf16_of(std::string_view ascii, bool big_endian) {
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (char c : ascii) {
    out += big_endian ? '\0' : c;
    out += big_endian ? c : '\0';
  }
  return out;
}

TEST(LinesPassedOver, OnlyLinesThatCannotMatterToTheirPass) {
  struct Case {
    std::string file;
    bool pass_2;  // passed over in pass 2 (in every reading)
    bool pass_3;
  };
  const Case cases[] = {
      // Every line end, and blanks or tabs before it.
      {"2 SOUR @S1@\r\n", true, true},
      {"2 SOUR @S1@\r", true, true},
      {"2 SOUR @S1@\n", true, true},
      {"2 SOUR @S1@", true, true},
      {"3 PAGE 12 \t \r\n", true, true},
      {"1 SEX M\r\n", true, false},  // "M" after a blank cannot end "@ FAM"
      {"1 BIRT\r\n", true, false},
      {"2 DATE 1 JAN 1900\r\n", true, false},
      {"2 PLAC Leeds\r\n", true, false},
      {"2 FNUM @I1@\r\n", true, false},
      {"2 MNUM @I1@\r\n", true, false},
      {"2 @X1@ SOUR y\r\n", true, true},
      {"9 ABC\r\n", true, true},
      // The head's blanks would make these a tag that matters.
      {"2\tSOUR x\r\n", true, false},
      {"2  SOUR x\r\n", true, false},
      {"1  HUSB @I1@\r\n", false, false},
      {"1\tWIFE @I1@\r\n", false, false},
      {"2\tDATE 1900\r\n", true, false},
      {"22 SOUR x\r\n", true, false},
      // Ends that are, or may read as, a record's header.
      {"2 x@ FAM\r\n", false, false},
      {"3 @F1@   FAM\r\n", false, false},
      {"3 @F1@ FAM \t\r\n", false, false},
      {"2   FAM\r\n", false, false},
      {"3 @I1@ INDI\r\n", false, false},
      {"3 x@ FAM\xE2\r\n", false, false},  // an ANSEL mark at the end is dropped
      {"3 x@ FA\xC3\x8D\r\n", false, false},
      {"3 SOUR x\x01\r\n", false, false},  // a control byte at the end
      {"3 SOUR \x7F\r\n", false, false},
      {"3 PAGE x\xC3\xA9\r\n", false, false},
      {"3 PAGE \xE9M\r\n", false, false},
      {"3 PAGE M\r\n", true, true},
      {"3 PAGE DIX II\r\n", true, true},
      {"3 PAGE IDI\r\n", false, false},
      {"3 M\r\n", true, true},
      {"3\r\n", false, false},
      {"3 \r\n", false, false},
      // Lines that pass 2 or 3 acts on by their head.
      {"0 TRLR\r\n", false, false},
      {"1 HUSB @I1@\r\n", false, false},
      {"1 WIFE @I1@\r\n", false, false},
      {"1 NAME Ann /Lee/\r\n", true, false},
      {"\r\n", false, false},
      {" 3 PAGE x\r\n", false, false},
      // A byte-order mark is left out of the test, as out of the line.
      {"\xEF\xBB\xBF"
       "3 PAGE 1\r\n",
       true, true},
      {"\xEF\xBB\xBF"
       "2 x@ FAM\r\n",
       false, false},
      {"\xEF\xBB\xBF"
       "0 HEAD\r\n",
       false, false},
      // A UTF-16 file's lines come as UTF-8.
      {utf16_of("3 PAGE x\r\n", false), true, true},
      {utf16_of("2 x@ FAM\r\n", false), false, false},
      {utf16_of("3 @I1@ INDI\r\n", true), false, false},
  };
  for (const Case& c : cases) {
    for (const LineDecoding& reading : every_reading()) {
      EXPECT_EQ(passed_over(c.file, reading, kPass2), std::vector<bool>{c.pass_2}) << '"' << c.file << '"';
      EXPECT_EQ(passed_over(c.file, reading, kPass3), std::vector<bool>{c.pass_3}) << '"' << c.file << '"';
    }
  }
}

// Lines formed of heads, words and ends near those the passes look for, in
// every reading: none that a pass passes over is one it acts on.
TEST(LinesPassedOver, ANotesContinuationLinesReachPassThreeWhileItsTextGoesOn) {
  EXPECT_TRUE(passed_over_by_assembly(RawLine("2 CONC x"), false));
  EXPECT_FALSE(passed_over_by_assembly(RawLine("2 CONC x"), true));
  EXPECT_FALSE(passed_over_by_assembly(RawLine("2 CONT"), true));
  EXPECT_TRUE(passed_over_by_assembly(RawLine("3 CONC x"), true));
  EXPECT_TRUE(passed_over_by_assembly(RawLine("2 SOUR x"), true));
}

TEST(LinesPassedOver, NoneOfManyLinesNearThoseThatMatter) {
  const std::vector<std::string> heads = {"0",
                                          "1",
                                          "2",
                                          "3",
                                          "22",
                                          " 2",
                                          "\t3",
                                          "\xE2"
                                          "2",
                                          "\xEF\xBB\xBF"
                                          "3",
                                          ""};
  const std::vector<std::string> blanks = {" ", "  ", "\t", ""};
  const std::vector<std::string> words = {"HUSB @I1@",
                                          "WIFE",
                                          "FAMC @F1@",
                                          "TRLR",
                                          "DATE 1900",
                                          "PLAC x",
                                          "FNUM @I1@",
                                          "MNUM",
                                          "SOUR x",
                                          "@F1@ FAM",
                                          "@F1@\tFAM",
                                          "x@ FAM",
                                          "@I1@  INDI",
                                          "SEX M",
                                          "I",
                                          "AM",
                                          "DI",
                                          "\xE2"
                                          "FAM",
                                          "@ FA\xE2M",
                                          "@ IND\xC3\x8D"};
  const std::vector<std::string> ends = {"", " ", "\t ", "\xE2", "\xE2 ", "\x01", "\xC3\xA9", "\xE9", "M", "I"};
  std::string file;
  std::size_t lines = 0;
  for (const std::string& head : heads) {
    for (const std::string& blank : blanks) {
      for (const std::string& word : words) {
        for (const std::string& end : ends) {
          file += head + blank + word + end + "\r\n";
          ++lines;
        }
      }
    }
  }
  for (const LineDecoding& reading : every_reading()) {
    for (const Pass& pass : {kPass2, kPass3}) {
      const std::vector<bool> over = passed_over(file, reading, pass);
      EXPECT_EQ(over.size(), lines);
      EXPECT_GT(std::count(over.begin(), over.end(), true), 0) << pass.name;
    }
  }
}

}  // namespace
}  // namespace lum::testing
