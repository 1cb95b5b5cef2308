// The real program's memory on a file of many long lines: names and
// cross-references of 1 MiB, each within the line limit, that the import
// keeps from one pass to a later one.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "datafile/record.h"
#include "gedcom_generator.h"
#include "support/child_process.h"
#include "support/command_output.h"
#include "support/temporary_folder.h"

#if defined(__has_feature)
#define LUM_CLANG_ASAN __has_feature(address_sanitizer)
#else
#define LUM_CLANG_ASAN 0
#endif

namespace lum::testing {
namespace {

namespace fs = std::filesystem;

TEST(LongLines, FourHundredLinesOfOneMebibyteImportInUnderOneHundredMegabytes) {
  TemporaryFolder folder("lumlong");
  std::uint64_t long_lines = 0;
  bench::GeneratedFile generated;
  {
    std::FILE* out = std::fopen((folder.path() / "long.ged").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    generated = bench::generate_long_lines_gedcom(400, std::size_t{1} << 20, out, long_lines);
    ASSERT_EQ(std::fclose(out), 0);
  }
  ASSERT_GE(long_lines, 400u);

  ChildResult r = run_child(LUM_BINARY, {"-q", "import", "long", "out"}, folder.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  // What the indexes kept of the file (about 400 MB) no longer stays in
  // memory, whatever the number of its long lines. A sanitizer build keeps
  // freed memory back on purpose, so its peak tells nothing.
#if !defined(__SANITIZE_ADDRESS__) && !LUM_CLANG_ASAN
  EXPECT_LT(r.peak_memory_kib * 1024, 100'000'000) << r.peak_memory_kib << " KiB";
#endif

  // Every record found its parents, names and notes through the long lines.
  const std::string data = read_text_file((folder.path() / "out.DAT").string());
  ASSERT_EQ(data.size() / kRecordLength - 1, generated.event_lines);
  auto field = [&](std::size_t record, Field f) { return data.substr(kRecordLength * record + f.offset, f.width); };
  // Records 1 and 2 are the births of the first family's husband and wife, 3
  // their marriage, 5 their child's birth.
  EXPECT_EQ(field(5, event_field::kFatherNumber), field(1, event_field::kPersonNumber));
  EXPECT_EQ(field(5, event_field::kMotherNumber), field(2, event_field::kPersonNumber));
  EXPECT_EQ(field(5, event_field::kRelatives).substr(0, 12), "F-Surname1, ");
  EXPECT_EQ(field(5, event_field::kNote).substr(0, 20), "Note of individual 4");
  EXPECT_EQ(field(3, event_field::kRelatives).substr(0, 12), "S-Surname2, ");
  EXPECT_FALSE(fs::exists(folder.path() / "NAME.TMP"));
  EXPECT_FALSE(fs::exists(folder.path() / "FAM.TMP"));
}

// Long cross-references of note records go to the scratch file alone (not to
// NAME.TMP): a file-size limit that only the scratch file meets ends the
// import as a full disk would, in its own words, leaving nothing behind.
TEST(LongLines, AScratchFileStoppedByAFileSizeLimitIsCleanedUpAsAFullDisk) {
  TemporaryFolder folder("lumlong");
  {
    std::FILE* out = std::fopen((folder.path() / "notes.ged").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("0 HEAD\r\n", out);
    for (int n = 0; n < 20; ++n) std::fprintf(out, "0 @N%d%s@ NOTE x\r\n", n, std::string(100'000, '-').c_str());
    std::fputs("0 @I1@ INDI\r\n1 BIRT\r\n0 TRLR\r\n", out);
    ASSERT_EQ(std::fclose(out), 0);
  }
  // 1000 blocks of 512 bytes: the GEDCOM file's 2 MB are read, not written.
  ChildResult r = run_child("/bin/sh", {"-c", "ulimit -f 1000; exec " + shell_quoted(LUM_BINARY) + " import notes out"},
                            folder.path().string());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "lumconvert: The file is too large for the system's file-size limit.\n");
  for (const char* name : {"NAME.TMP", "FAM.TMP", "out.DAT"}) EXPECT_FALSE(fs::exists(folder.path() / name)) << name;
  EXPECT_EQ(leftover_temporary_files(folder.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace lum::testing
