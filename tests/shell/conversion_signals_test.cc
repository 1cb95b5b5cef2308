// SIGINT, SIGTERM and SIGHUP during each pass of the import and during the
// export: the conversion stops at its next poll with the very clean-up that
// Esc does there, and the program ends with 128 + the signal.

#include <signal.h>

#include <string>

#include <gtest/gtest.h>

#include "export/export_fixtures.h"
#include "fault/fault_plan.h"
#include "platform/interruption.h"
#include "shell/session.h"
#include "support/harness.h"

namespace lum::testing {
namespace {

const std::string kGedcom = small_family_gedcom();

const std::string& data_file() {
  static const std::string bytes =
      data_file_bytes(" 2", {{.name = "Smith, John", .sex = "M", .type = "BIRTH", .date = "1850"},
                             {.name = "Smith, John", .sex = "M", .type = "MARRIAGE", .relatives = "S-Jones, Mary"}});
  return bytes;
}

struct Moment {
  const char* what;
  const char* keys;   // after the title screen's key: choice, names, Enter
  const char* shown;  // drawn at the start of the pass, before its loop
  Files left;         // what Esc there leaves ("": any contents)
};

const Moment kMoments[] = {
    {"pass 1", "1family\routp\r", "Finding Individual Names", {{"family.ged", kGedcom}}},
    {"pass 2", "1family\routp\r", "Finding Families", {{"family.ged", kGedcom}, {"NAME.TMP", ""}}},
    {"pass 3",
     "1family\routp\r",
     "Creating outp.DAT file",
     {{"family.ged", kGedcom}, {"NAME.TMP", ""}, {"FAM.TMP", ""}}},
    {"export", "2FAMILY\routp\r", "Converting", {{"FAMILY.DAT", data_file()}}},
};

struct Stopped {
  Harness::Outcome outcome;
  Files files;
};

// The moment's conversion with Esc (signal 0) or the signal at its poll.
Stopped stop_at(const Moment& moment, int signal_number) {
  Harness h(Harness::Storage::kMemory);
  h.write_file("family.ged", kGedcom);
  h.write_file("FAMILY.DAT", data_file());
  h.any_key().keys(moment.keys);
  if (signal_number == 0) {
    h.key_when_shown(27, moment.shown);
  } else {
    h.signal_when_shown(signal_number, moment.shown);
  }
  Stopped run{h.run(), all_files(*h.memory())};
  EXPECT_FALSE(h.memory()->folder_locked()) << moment.what;
  if (signal_number == 0) {
    EXPECT_EQ(h.text(4, 33, 9), "Main Menu") << moment.what;
  }
  return run;
}

TEST(ConversionSignals, EachSignalInEachPassCleansUpAsEscAndEndsWithItsStatus) {
  for (const Moment& moment : kMoments) {
    const Stopped esc = stop_at(moment, 0);
    ASSERT_FALSE(esc.outcome.ended) << moment.what;  // back at the menu
    // Esc's clean-up as it stands: the files of the passes before stay.
    ASSERT_EQ(esc.files.size(), moment.left.size() + 1) << moment.what;  // the other input
    for (const auto& [name, bytes] : moment.left) {
      ASSERT_EQ(esc.files.count(name), 1u) << moment.what << ": " << name;
      if (!bytes.empty()) {
        EXPECT_EQ(esc.files.at(name), bytes) << moment.what;
      }
    }
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
      const std::string what = std::string(moment.what) + ", signal " + std::to_string(signal_number);
      const Stopped signalled = stop_at(moment, signal_number);
      EXPECT_TRUE(signalled.outcome.ended) << what;
      EXPECT_EQ(signalled.outcome.status, 128 + signal_number) << what;
      EXPECT_EQ(signalled.files, esc.files) << what;
    }
  }
}

// A signal while a message waits for its key (the window closed at "The
// disk is full ... Press any key") cleans up as the key would, then ends
// the program as the signal does: the partial files are deleted, the
// earlier output stays.
TEST(ConversionSignals, ASignalAtAMessageCleansUpAsItsKeyAndEndsWithItsStatus) {
  struct Case {
    const char* what;
    const char* keys;
    FsOperation operation;
    std::string path;
    ErrorCode code;
    std::string shown;
    Files left;
  };
  const Case cases[] = {
      {"disk full, import pass 3",
       "1family\routp\r",
       FsOperation::kWriteRecord,
       "outp.DAT",
       error_code::kDiskFull,
       "The disk is full",
       {{"family.ged", kGedcom}, {"FAMILY.DAT", data_file()}, {"outp.DAT", "earlier"}}},
      {"disk full, export",
       "2FAMILY\routp\r",
       FsOperation::kWriteLine,
       "outp.GED",
       error_code::kDiskFull,
       "The disk is full",
       {{"family.ged", kGedcom}, {"FAMILY.DAT", data_file()}, {"outp.GED", "earlier"}}},
      {"unrecoverable, import pass 3",
       "1family\routp\r",
       FsOperation::kWriteRecord,
       "outp.DAT",
       error_code::kDeviceIoError,
       "Unrecoverable error",
       {{"family.ged", kGedcom},
        {"FAMILY.DAT", data_file()},
        {"outp.DAT", "earlier"},
        {"NAME.TMP", ""},
        {"FAM.TMP", ""}}},
  };
  for (const Case& c : cases) {
    Harness h(Harness::Storage::kMemory);
    h.write_file("family.ged", kGedcom);
    h.write_file("FAMILY.DAT", data_file());
    h.write_file(c.path, "earlier");
    h.memory()->set_fault([&](FsOperation op, const std::string& path) {
      return op == c.operation && path == c.path ? c.code : error_code::kNone;
    });
    h.any_key().keys(c.keys);
    h.signal_when_shown(SIGHUP, c.shown);
    const Harness::Outcome outcome = h.run();
    EXPECT_TRUE(outcome.ended) << c.what;
    EXPECT_EQ(outcome.status, 128 + SIGHUP) << c.what;
    Files files = all_files(*h.memory());
    for (auto& [name, bytes] : files) {
      if (c.left.count(name) != 0 && c.left.at(name).empty()) bytes.clear();
    }
    EXPECT_EQ(files, c.left) << c.what;
    EXPECT_FALSE(h.memory()->folder_locked()) << c.what;
  }
}

TEST(ConversionSignals, ANotedSignalIsEscAtAPollAndEndsTheProgramAtAKeyWait) {
  Harness h(Harness::Storage::kMemory);
  h.keys("x");
  Session session = h.session();
  note_interrupt(SIGHUP);
  note_interrupt(SIGINT);  // the first one stays
  EXPECT_TRUE(session.esc_pressed());
  EXPECT_FALSE(h.keyboard().empty());  // the key waits still
  try {
    session.wait_key();
    ADD_FAILURE() << "the key wait went on";
  } catch (const Interrupted& interrupted) {
    EXPECT_EQ(interrupted.status, 128 + SIGHUP);
  }
  clear_interrupt();
  EXPECT_FALSE(session.esc_pressed());  // the key was "x"
  EXPECT_TRUE(h.keyboard().empty());
}

}  // namespace
}  // namespace lum::testing
