#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "docs/installed_tree.h"
#include "support/command_output.h"

// `make` and `make run` build what is installed, never the tests or the
// benchmarks: a newcomer's first command waits for the program alone.

namespace lum::testing {
namespace {

TEST(MakeTargets, MakeAndMakeRunBuildTheProgramAlone) {
  if (!program_available("make") || !program_available("ninja")) {
    GTEST_SKIP() << missing_program_message("make and ninja", "make ninja-build");
  }
  for (const char* goal : {"all", "run"}) {
    CommandResult plan = run_command("make -n -s -C " + shell_quoted(LUM_SOURCE_DIR) + " " + goal +
                                     " BUILD=" + shell_quoted(build_tree()) + " 2>&1");
    ASSERT_EQ(plan.status, 0) << plan.output;
    std::size_t at = plan.output.find("--target ");
    ASSERT_NE(at, std::string::npos) << "make " << goal << " builds every target:\n" << plan.output;
    std::string targets = plan.output.substr(at + 9, plan.output.find('\n', at) - at - 9);
    CommandResult inputs = run_command("ninja -C " + shell_quoted(build_tree()) + " -t inputs " + targets + " 2>&1");
    ASSERT_EQ(inputs.status, 0) << inputs.output;
    std::istringstream lines(inputs.output);
    int built = 0;
    for (std::string line; std::getline(lines, line); ++built) {
      EXPECT_EQ(line.find(LUM_SOURCE_DIR "/tests/"), std::string::npos) << "make " << goal << " builds " << line;
      EXPECT_EQ(line.find(LUM_SOURCE_DIR "/bench/"), std::string::npos) << "make " << goal << " builds " << line;
      EXPECT_EQ(line.find("gtest"), std::string::npos) << "make " << goal << " builds " << line;
    }
    EXPECT_GT(built, 10) << inputs.output;
  }
}

}  // namespace
}  // namespace lum::testing
