#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "docs/readme_text.h"
#include "support/command_output.h"

// docs/BENCHMARKS.md is written by scripts/write-benchmarks.py from what
// lum_bench prints; a measurement added to or renamed in the benchmark shows
// here until the document is written again.

namespace lum::testing {
namespace {

TEST(BenchmarksDoc, HasARowForEveryMeasurementLumBenchPrints) {
  std::string bench = read_text_file(LUM_SOURCE_DIR "/bench/lum_bench.cc");
  std::string doc = read_text_file(LUM_SOURCE_DIR "/docs/BENCHMARKS.md");
  ASSERT_NE(doc.find("Written by scripts/write-benchmarks.py"), std::string::npos);

  const std::regex printed(R"regex(\brow\("([^"]+)")regex");
  std::set<std::string> measurements;
  for (auto it = std::sregex_iterator(bench.begin(), bench.end(), printed); it != std::sregex_iterator(); ++it) {
    measurements.insert((*it)[1]);
  }
  std::set<std::string> rows;
  for (const std::string& line : lines_of(doc)) {
    std::smatch m;
    static const std::regex row(R"(\| ([^|]+?) \| .*)");
    if (std::regex_match(line, m, row) && m[1] != "measurement") rows.insert(m[1]);
  }
  EXPECT_GT(measurements.size(), 5u);
  EXPECT_EQ(rows, measurements) << "docs/BENCHMARKS.md is not today's benchmark: make bench-doc writes it again";
}

}  // namespace
}  // namespace lum::testing
