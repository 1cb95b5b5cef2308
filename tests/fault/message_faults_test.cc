// Failures inside error handling: a message's key wait flushes the open
// files, and that can fail too. Then every flush and close of a whole
// conversion failed once, each in a run of its own.

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "export/export_fixtures.h"
#include "fault/fault_plan.h"
#include "support/harness.h"

namespace lum::testing {
namespace {

const std::string kGedcom =
    gedcom({"0 @I1@ INDI", "1 NAME John /Smith/", "1 BIRT", "0 @F1@ FAM", "1 HUSB @I1@", "0 TRLR"});

// The static is built at the first call and lives until the program ends, so the returned
// reference stays valid and later calls compare against the same bytes.
const std::string& data_file() {
  static const std::string bytes =
      data_file_bytes(" 1", {{.name = "Smith, John", .sex = "M", .type = "BIRTH", .date = "1850"}});
  return bytes;
}

void prepare(Harness& h) {
  h.write_file("family.ged", kGedcom);
  h.write_file("family.DAT", data_file());
}

std::string error_line(ErrorCode code, Location location) {
  return "Unrecoverable error #" + number_text(code.value) + "  on line " + number_text(location.value);
}

void expect_inputs_unchanged(Harness& h, const std::string& what) {
  EXPECT_EQ(h.read_file("family.ged"), kGedcom) << what;
  EXPECT_EQ(h.read_file("family.DAT"), data_file()) << what;
}

// Two failures are nested: the first puts up a message, and the flush made while that message
// waits for its key fails as well. The first message must keep its row, the second must stand on
// row 18, and a single key must lead from both to the menu.
TEST(MessageFaults, AFlushFailingUnderAMessageKeepsItReadableAndEndsInTheMenu) {
  struct Case {
    const char* what;
    const char* keys;  // after the title screen's key
    FsOperation first_op;
    std::string first_path;
    ErrorCode first_code;
    ErrorCode flush_code;
    int message_row;  // the first row of the message that stays
    std::string message;
  };
  const Case cases[] = {
      {"unrecoverable", "1family\rout\r", FsOperation::kReadLine, "family.ged", error_code::kDeviceIoError,
       error_code::kDiskFull, 15, error_line(error_code::kDeviceIoError, Location{306})},
      {"disk full", "1family\rout\r", FsOperation::kWriteLine, "FAM.TMP", error_code::kDiskFull,
       error_code::kDeviceIoError, 11, "The disk is full, please provide more room for the conversion file."},
      // The data file is open at the GEDCOM file prompt.
      {"no such file", "2family\rnowhere\\out\r", FsOperation::kOpenOutput, "nowhere/out.GED",
       error_code::kPathNotFound, error_code::kDeviceIoError, 7, "No such file or directory found"},
  };
  for (const Case& c : cases) {
    Harness h(Harness::Storage::kMemory);
    prepare(h);
    bool first_done = false;
    bool flush_done = false;
    // Two one-shot latches put the failures in order. Flushes before the first failure pass, the
    // next flush after it fails, and from then on everything returns kNone. Without the latches
    // the import at the end of the script would fail too.
    h.memory()->set_fault([&](FsOperation op, const std::string& path) {
      if (!first_done && op == c.first_op && path == c.first_path) {
        first_done = true;
        return c.first_code;
      }
      if (first_done && !flush_done && op == FsOperation::kFlush) {
        flush_done = true;
        return c.flush_code;
      }
      return error_code::kNone;
    });
    h.any_key().keys(c.keys);
    h.then([&] {
      EXPECT_TRUE(flush_done) << c.what;
      std::string row = h.row(c.message_row);
      EXPECT_NE(row.find(c.message), std::string::npos) << c.what << ": " << row;
      // The key prompt stands three rows below a message on row 7, so on row 10, and directly
      // below the others: row 16 for 15, row 12 for 11.
      EXPECT_NE(h.row(c.message_row + (c.message_row == 7 ? 3 : 1)).find("Press any key to continue"),
                std::string::npos)
          << c.what;
      // The comparison covers the whole row, so nothing else may stand beside the second message.
      // It carries the flush's code, not the first failure's, and starts after 19 blanks.
      EXPECT_EQ(h.row(18), std::string(19, ' ') + error_line(c.flush_code, Location{101})) << c.what;
    });
    h.any_key();
    h.then([&] {
      EXPECT_EQ(h.text(4, 33, 9), "Main Menu") << c.what;
      expect_inputs_unchanged(h, c.what);
    });
    // The program goes on as after any error.
    h.keys("1").type("family").type("out");
    h.then([&] { EXPECT_EQ(h.text(12, 29, 21), "Successful Completion") << c.what; });
    h.run();
  }
}

TEST(MessageFaults, AnErrorThatEscapesTheErrorHandlerIsShownAndTheMenuComesBack) {
  Harness h(Harness::Storage::kMemory);
  // The factory throws before there is an operation to run. The return type is spelled out because
  // a body that only throws would be deduced as void.
  h.operations.import_gedcom = [](Session&) -> std::unique_ptr<Operation> {
    throw ProgramError{error_code::kDeviceIoError, Location{101}};
  };
  h.any_key().keys("1");
  h.then([&] { EXPECT_EQ(h.row(15), std::string(19, ' ') + error_line(error_code::kDeviceIoError, Location{101})); });
  h.any_key();
  h.then([&] { EXPECT_EQ(h.text(4, 33, 9), "Main Menu"); });
  h.run();
}

// Types the keys, noting at every key wait whether a message stands.
void type_watching(Harness& h, std::string_view keys, std::set<std::string>& seen) {
  // The callback runs later, during h.run(), and holds references, so the caller's set must
  // outlive that run. Being a set, it counts a message that stands over several key waits once.
  auto look = [&h, &seen] {
    if (h.text(11, 6, 16) == "The disk is full") seen.insert("disk full");
    if (h.text(15, 20, 21) == "Unrecoverable error #") seen.insert("unrecoverable");
  };
  for (char c : keys) {
    h.then(look);
    h.key(static_cast<std::uint8_t>(c));
  }
  h.then(look);
}

TEST(MessageFaults, EveryFlushAndCloseOfAConversionFailedOnceEndsInTheMenuWithAMessageUnlessTheOutputWasInPlace) {
  struct Conversion {
    const char* keys;
    std::string output;
  };
  for (const Conversion& conversion :
       {Conversion{"1family\rout\r", "out.DAT"}, Conversion{"2family\rout\r", "out.GED"}}) {
    const CleanRun clean = clean_run(
        is_flush_or_close, prepare, [&](Harness& h) { h.keys(conversion.keys); }, conversion.output);
    ASSERT_GE(clean.operations.size(), 5u);
    for (ErrorCode code : {error_code::kDiskFull, error_code::kDeviceIoError}) {
      for (long long k = 1; k <= static_cast<long long>(clean.operations.size()); ++k) {
        const std::string what =
            conversion.output + ", code " + std::to_string(code.value) + ", " +
            (clean.operations[static_cast<std::size_t>(k - 1)].first == FsOperation::kFlush ? "flush " : "close ") +
            std::to_string(k) + " of " + clean.operations[static_cast<std::size_t>(k - 1)].second;
        Harness h(Harness::Storage::kMemory);
        prepare(h);
        FaultPlan plan(is_flush_or_close, k, code);
        plan.install(*h.memory());
        std::set<std::string> seen;
        h.any_key();
        type_watching(h, conversion.keys, seen);
        h.any_key();  // the message's key, where the failure came last
        h.then([&] {
          ASSERT_TRUE(plan.fired) << what;
          // A close after the output took its name (an input's) is a
          // warning: the conversion has succeeded and shows no message.
          const auto at_fault = plan.files_at_fault.find(conversion.output);
          const bool late = at_fault != plan.files_at_fault.end() && at_fault->second == clean.output;
          EXPECT_EQ(seen.size(), late ? 0u : 1u) << what;
          EXPECT_EQ(h.text(4, 33, 9), "Main Menu") << what;
          expect_inputs_unchanged(h, what);
          if (code != error_code::kDiskFull && !late) {
            EXPECT_EQ(plan.removed_after, std::vector<std::string>{}) << what;
          }
          for (const std::string& name : plan.removed_after) {
            EXPECT_TRUE(name == "NAME.TMP" || name == "FAM.TMP" || name == conversion.output) << what << ": " << name;
          }
        });
        h.keys(conversion.keys);
        h.then([&] { EXPECT_EQ(h.text(12, 29, 21), "Successful Completion") << what; });
        h.any_key();
        h.then([&] { EXPECT_EQ(h.read_file(conversion.output), clean.output) << what; });
        h.run();
      }
    }
  }
}

}  // namespace
}  // namespace lum::testing
