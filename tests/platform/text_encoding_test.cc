#include "platform/text_encoding.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#if __has_include(<iconv.h>)
#include <iconv.h>
#define LUM_HAS_ICONV 1
#endif

#include "platform/utf8.h"
#include "support/shared_folder.h"

namespace lum::testing {
namespace {

// encode_utf8 returns the number of bytes it wrote, which sets the string's length; four bytes
// hold the longest UTF-8 sequence.
std::string utf8_of(char32_t code_point) {
  char bytes[4];
  return std::string(bytes, encode_utf8(code_point, bytes));
}

std::string byte_text(int byte) { return std::string(1, static_cast<char>(byte)); }

struct TableRow {
  int byte;
  std::string code_point;  // "U+00C7" or "undefined"
  std::string kind;        // the ANSEL table's char or mark; empty elsewhere
};

// The published tables kept beside the project; empty where the folder is absent.
std::vector<TableRow> read_table(const std::string& name, bool with_kind) {
  std::ifstream in(shared_folder("charsets") / name);
  std::vector<TableRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("0x", 0) != 0) continue;
    std::istringstream fields(line);
    TableRow row;
    std::string byte;
    std::getline(fields, byte, '\t');
    std::getline(fields, row.code_point, '\t');
    if (with_kind) std::getline(fields, row.kind, '\t');
    row.byte = std::stoi(byte, nullptr, 16);
    rows.push_back(row);
  }
  return rows;
}

// Drops "U+" and reads the rest as hexadecimal, so "U+00C7" gives 0xC7. An undefined byte is
// expected as U+FFFD, the replacement character.
char32_t code_point_of(const TableRow& row) {
  return row.code_point == "undefined" ? char32_t{0xFFFD}
                                       : static_cast<char32_t>(std::stoul(row.code_point.substr(2), nullptr, 16));
}

const std::string kNoTables = missing_shared_folder_message("charsets", "the published character-set tables");

#ifdef LUM_HAS_ICONV
// One byte as the system's iconv(3) reads it into UTF-8; U+FFFD where it
// calls the byte invalid, as the program reads an undefined byte.
std::string iconv_utf8(const char* from, int byte) {
  iconv_t converter = iconv_open("UTF-8", from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return "<no " + std::string(from) + ">";
  char in[1] = {static_cast<char>(byte)};
  char out[8];
  char* in_at = in;
  char* out_at = out;
  std::size_t in_left = 1;
  std::size_t out_left = sizeof out;
  std::size_t done = iconv(converter, &in_at, &in_left, &out_at, &out_left);
  iconv_close(converter);
  return done == static_cast<std::size_t>(-1) ? utf8_of(0xFFFD) : std::string(out, sizeof out - out_left);
}

// The same check as the published tables', against the tables every glibc
// carries, so that it runs in every clone.
TEST(TextEncoding, Cp1252AndCp437ReadEveryByteAsIconvDoes) {
  if (iconv_utf8("CP1252", 0x41) != "A" || iconv_utf8("CP437", 0x41) != "A") {
    GTEST_SKIP() << "needs iconv(3) with CP1252 and CP437 (glibc has them)";
  }
  for (int byte = 0x80; byte < 0x100; ++byte) {
    EXPECT_EQ(as_utf8(byte_text(byte), TextEncoding::kCp1252), iconv_utf8("CP1252", byte)) << byte;
    EXPECT_EQ(as_utf8(byte_text(byte), TextEncoding::kCp437), iconv_utf8("CP437", byte)) << byte;
  }
}
#endif

TEST(TextEncoding, Cp1252AndCp437MatchThePublishedTables) {
  const auto cp1252 = read_table("cp1252.tsv", false);
  const auto cp437 = read_table("cp437.tsv", false);
  // Without this, the loops over an empty table would check nothing and still pass.
  if (cp1252.empty() || cp437.empty()) GTEST_SKIP() << kNoTables;
  for (const auto& row : cp1252) {
    EXPECT_EQ(as_utf8(byte_text(row.byte), TextEncoding::kCp1252), utf8_of(code_point_of(row))) << row.byte;
  }
  // From 0xA0 up a Windows-1252 byte equals its code point, as 0xE9 is U+00E9, so this range can
  // be checked without the table.
  for (int byte = 0xA0; byte < 0x100; ++byte) {
    EXPECT_EQ(as_utf8(byte_text(byte), TextEncoding::kCp1252), utf8_of(static_cast<char32_t>(byte))) << byte;
  }
  // One row for each byte from 0x80 to 0xFF; a table cut short would otherwise pass unnoticed.
  EXPECT_EQ(cp437.size(), 128u);
  for (const auto& row : cp437) {
    EXPECT_EQ(as_utf8(byte_text(row.byte), TextEncoding::kCp437), utf8_of(code_point_of(row))) << row.byte;
  }
  // Below 0x80 all of them read ASCII, the control bytes included.
  std::string ascii;
  for (int byte = 0; byte < 0x80; ++byte) ascii.push_back(static_cast<char>(byte));
  for (auto from : {TextEncoding::kUtf8, TextEncoding::kAnsel, TextEncoding::kCp1252, TextEncoding::kCp437}) {
    EXPECT_EQ(as_utf8(ascii, from), ascii);
  }
}

// A character of the table stands for itself; a mark follows the base that
// it precedes in ANSEL ("q" takes none of the marks into a composed form);
// every byte the table leaves out is U+FFFD.
TEST(TextEncoding, AnselMatchesThePublishedTable) {
  const auto ansel = read_table("ansel.tsv", true);
  if (ansel.empty()) GTEST_SKIP() << kNoTables;
  // Notes the bytes the table lists, so that the loop at the end can test the rest.
  std::vector<bool> defined(256, false);
  for (const auto& row : ansel) {
    defined[row.byte] = true;
    // Formed by appending: GCC 12 -O3 warns of an overlapping copy in "literal" + string.
    std::string expected = row.kind == "mark" ? std::string("q") : std::string();
    expected.append(utf8_of(code_point_of(row)));
    // The mark goes before "q" here but after it in the expected text: 0xE2 then "q" must give "q"
    // then U+0301.
    const std::string input = row.kind == "mark" ? byte_text(row.byte) + "q" : byte_text(row.byte);
    EXPECT_EQ(as_utf8(input, TextEncoding::kAnsel), expected) << row.byte;
  }
  for (int byte = 0x80; byte < 0x100; ++byte) {
    if (!defined[byte]) {
      EXPECT_EQ(as_utf8(byte_text(byte), TextEncoding::kAnsel), "\uFFFD") << byte;
    }
  }
}

TEST(TextEncoding, AnselMarksMoveBehindTheirBaseInNormalisationFormC) {
  struct Case {
    const char* ansel;
    const char* utf8;
    const char* why;
  };
  const Case cases[] = {
      {"Ren\xE2"
       "ee",
       "Ren\u00E9e", "a mark and its base compose"},
      {"\xE3\xE2"
       "a",
       "\u1EA5", "circumflex then acute compose twice"},
      {"\xE2\xE3"
       "a",
       "\u00E1\u0302", "acute then circumflex: only the first composes"},
      {"\xE2\xF2"
       "a",
       "\u1EA1\u0301", "marks put in canonical order before composing"},
      {"\xF2\xE2"
       "a",
       "\u1EA1\u0301", "the same marks in the other order give the same text"},
      {"\xE2\xAC", "\u1EDA", "a base that decomposes (O with horn) composes again with the mark"},
      {"\xE2\x80"
       "x",
       "\uFFFD\u0301x", "a mark before an undefined byte follows its U+FFFD"},
      {"ab\xE2", "ab", "marks before the end of the text are dropped"},
      {"a\xE2\xE3\tb", "a\tb", "marks before a control character are dropped"},
      {"\xE8 x", " \u0308x", "a blank is a base like any other"},
      {"\x8D"
       "a",
       "a\u200D", "a joiner follows its character too"},
      {"\xE2\x8D\xE3"
       "a",
       "\u00E1\u200D\u0302", "nothing composes across a joiner"},
      {"\xA5gir", "\u00C6gir", "a character of its own"},
  };
  for (const auto& c : cases) {
    std::string ansel(c.ansel);
    EXPECT_EQ(as_utf8(ansel, TextEncoding::kAnsel), c.utf8) << c.why;
  }
}

TEST(TextEncoding, Utf8KeepsValidSequencesAndReadsOtherBytesAsWindows1252) {
  EXPECT_EQ(as_utf8("M\u00FCller", TextEncoding::kUtf8), "M\u00FCller");
  EXPECT_EQ(as_utf8("M\xFCller", TextEncoding::kUtf8), "M\u00FCller");
  EXPECT_EQ(as_utf8("\u00E9\xE9"
                    "A\x80\x81",
                    TextEncoding::kUtf8),
            "\u00E9\u00E9A\u20AC\uFFFD");
  EXPECT_EQ(as_utf8("\xC3", TextEncoding::kUtf8), "\u00C3") << "half a character at the end";
  EXPECT_EQ(as_utf8("\xED\xA0\x80", TextEncoding::kUtf8), "\u00ED\u00A0\u20AC") << "a surrogate is no character";
}

TEST(TextEncoding, NamesOfTheCharacterSets) {
  struct Case {
    std::string_view value;
    TextEncoding encoding;
  };
  const Case cases[] = {
      {"ANSEL", TextEncoding::kAnsel},
      {"ansel", TextEncoding::kAnsel},
      {"ANSI", TextEncoding::kCp1252},
      {"Windows-1252", TextEncoding::kCp1252},
      {"IBM WINDOWS", TextEncoding::kCp1252},
      {"latin1", TextEncoding::kCp1252},
      {"ISO8859-1", TextEncoding::kCp1252},
      {"IBMPC", TextEncoding::kCp437},
      {"ibm pc", TextEncoding::kCp437},
      {"MS-DOS", TextEncoding::kCp437},
      {"IBM437", TextEncoding::kCp437},
      {"UTF-8", TextEncoding::kUtf8},
      {"UNICODE", TextEncoding::kUtf8},
      {"ASCII", TextEncoding::kUtf8},
      {"", TextEncoding::kUtf8},
      {"ANSEL ", TextEncoding::kUtf8},
  };
  for (const auto& c : cases) EXPECT_EQ(encoding_of_char_value(c.value), c.encoding) << c.value;
  EXPECT_EQ(encoding_of_option("CP437"), TextEncoding::kCp437);
  EXPECT_EQ(encoding_of_option("cp1252"), TextEncoding::kCp1252);
  EXPECT_EQ(encoding_of_option("ansel"), TextEncoding::kAnsel);
  EXPECT_EQ(encoding_of_option("utf-8"), TextEncoding::kUtf8);
  EXPECT_EQ(encoding_of_option("latin1"), std::nullopt);
}

}  // namespace
}  // namespace lum::testing
