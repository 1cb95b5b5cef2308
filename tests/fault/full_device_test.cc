// A real device that refuses every write, /dev/full, linked at an output's
// name in the folder the program runs in: outputs are created anew and never
// written through a link, so the conversion completes as if the link were
// not there (the export keeps it as the backup of the name).

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "export/export_fixtures.h"
#include "support/harness.h"

namespace lum::testing {
namespace {

namespace fs = std::filesystem;

// Makes `name` in the harness folder a link to /dev/full; false when the
// machine has no such device or allows no link.
bool link_to_full_device(Harness& h, const std::string& name) {
  std::error_code error;
  if (!fs::is_character_file("/dev/full", error)) return false;
  fs::create_symlink("/dev/full", fs::path(h.folder()) / name, error);
  return !error;
}

const char* const kNoFullDevice =
    "needs /dev/full (Linux's device that refuses every write) and a link to it in a temporary folder: "
    "run where /dev is mounted";

bool link_exists(Harness& h, const std::string& name) {
  std::error_code error;
  return fs::is_symlink(fs::symlink_status(fs::path(h.folder()) / name, error));
}

TEST(FullDevice, AnExportToANameLinkedToAFullDeviceWritesAFileAndKeepsTheLinkAsBackup) {
  Harness h;
  const std::string data = data_file_bytes(" 1", {{.name = "Smith, John", .sex = "M", .type = "BIRTH"}});
  h.write_file("family.DAT", data);
  if (!link_to_full_device(h, "out.GED")) GTEST_SKIP() << kNoFullDevice;
  h.any_key().keys("2").type("family").type("out");
  h.then([&] { EXPECT_EQ(h.text(12, 29, 21), "Successful Completion"); });
  h.any_key();
  h.then([&] {
    EXPECT_EQ(h.text(4, 33, 9), "Main Menu");
    EXPECT_TRUE(link_exists(h, "out.GED~"));
    EXPECT_FALSE(link_exists(h, "out.GED"));
    EXPECT_NE(h.read_file("out.GED").find("0 @I1@ INDI\r\n"), std::string::npos);
    EXPECT_EQ(h.read_file("family.DAT"), data);
  });
  h.run();
}

TEST(FullDevice, AnImportWhoseNameIndexIsLinkedToAFullDeviceCompletes) {
  Harness h;
  const std::string text = gedcom({"0 @I1@ INDI", "1 NAME John /Smith/", "1 BIRT", "0 TRLR"});
  h.write_file("family.ged", text);
  if (!link_to_full_device(h, "NAME.TMP")) GTEST_SKIP() << kNoFullDevice;
  h.any_key().keys("1").type("family").type("out");
  h.then([&] { EXPECT_EQ(h.text(12, 29, 21), "Successful Completion"); });
  h.any_key();
  h.then([&] {
    EXPECT_EQ(h.text(4, 33, 9), "Main Menu");
    EXPECT_FALSE(link_exists(h, "NAME.TMP"));
    EXPECT_FALSE(h.exists("NAME.TMP"));
    EXPECT_FALSE(h.exists("FAM.TMP"));
    EXPECT_EQ(h.read_file("out.DAT").size(), 2 * kRecordLength);
    EXPECT_EQ(h.read_file("family.ged"), text);
  });
  h.run();
}

}  // namespace
}  // namespace lum::testing
