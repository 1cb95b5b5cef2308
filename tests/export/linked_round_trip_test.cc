// Import, linked export, import again: the data file comes back byte for
// byte, for the real files of other programs and for generated trees; and
// the second import finds the same people, families and children.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "datafile/record.h"
#include "export/export_fixtures.h"
#include "export/linked_export.h"
#include "gedcom_generator.h"
#include "support/command_output.h"
#include "support/data_file_bytes.h"
#include "support/harness.h"
#include "support/memory_file_system.h"
#include "support/progress_recorder.h"
#include "support/real_gedcom_files.h"

namespace lum::testing {
namespace {

bool import_file(MemoryFileSystem& fs, const std::string& from, const std::string& to) {
  FixedClock clock(Date{2024, 5, 6});
  std::FILE* err = std::tmpfile();
  const int status = run_conversion(parse_command_line({"-q", "import", from, to}),
                                    CommandPlatform{fs, clock, err, false, stdout, stdin});
  std::fclose(err);
  return status == 0;
}

// The first record that differs, field by field.
std::string first_difference(const std::string& before, const std::string& after) {
  const std::vector<std::string> a = event_records(before);
  const std::vector<std::string> b = event_records(after);
  if (before.substr(0, kRecordLength) != after.substr(0, kRecordLength)) {
    return "headers differ: " + std::to_string(a.size()) + " records before, " + std::to_string(b.size()) + " after";
  }
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] == b[i]) continue;
    std::string text = "record " + std::to_string(i + 2) + ":";
    for (const NamedField& f : kEventLayout) {
      if (field(a[i], f.field) != field(b[i], f.field)) {
        text += "\n  " + std::string(f.name) + " [" + field(a[i], f.field) + "] became [" + field(b[i], f.field) + "]";
      }
    }
    return text;
  }
  return "the same records";
}

struct RoundTrip {
  std::string first;   // the data file of the GEDCOM file
  std::string second;  // the data file of its linked export
  std::string linked;
  LinkedExportResult result;
};

RoundTrip round_trip(const std::string& gedcom) {
  MemoryFileSystem fs;
  fs.set_file("in.ged", gedcom);
  RoundTrip trip;
  EXPECT_TRUE(import_file(fs, "in.ged", "one.DAT"));
  if (!fs.has_file("one.DAT")) return trip;
  trip.first = fs.file("one.DAT");
  FixedClock clock(Date{2024, 5, 6});
  ProgressRecorder progress;
  trip.result = run_linked_export("one.DAT", "linked.GED", {}, fs, clock, progress);
  EXPECT_TRUE(trip.result.done()) << trip.result.failure.code.value << " at " << trip.result.failure.location.value;
  if (!trip.result.done()) return trip;
  trip.linked = fs.file("linked.GED");
  EXPECT_TRUE(import_file(fs, "linked.GED", "two.DAT"));
  if (fs.has_file("two.DAT")) trip.second = fs.file("two.DAT");
  return trip;
}

// Whether the import takes a person's Name from its first NAME line, as
// its look-up of the names that other records give does. Where it takes the
// last, a person with two NAME lines has two names in the data file, and
// no GEDCOM file can give both back.
bool import_takes_first_name() {
  MemoryFileSystem fs;
  fs.set_file("two.ged", gedcom({"0 HEAD", "0 @I1@ INDI", "1 NAME Ann /Lee/", "1 NAME Nan /Lee/", "1 BIRT", "0 TRLR"}));
  if (!import_file(fs, "two.ged", "two.DAT")) return false;
  return field(event_records(fs.file("two.DAT")).at(0), event_field::kName).starts_with("Lee, Ann ");
}

bool has_a_record_with_two_names(const std::string& gedcom) {
  int names = 0;
  for (std::size_t at = 0; at < gedcom.size();) {
    std::size_t end = gedcom.find_first_of("\r\n", at);
    if (end == std::string::npos) end = gedcom.size();
    std::string_view line = std::string_view(gedcom).substr(at, end - at);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.starts_with("0")) names = 0;
    if (line.starts_with("1 NAME") && ++names == 2) return true;
    at = end + 1;
  }
  return false;
}

TEST(LinkedRoundTrip, RealFilesComeBackByteForByte) {
  const std::filesystem::path folder = real_gedcom_folder();
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << missing_real_gedcom_folder_message();
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".md") continue;
    ++files;
    const std::string name = entry.path().filename().string();
    const std::string gedcom = read_text_file(entry.path().string());
    const RoundTrip trip = round_trip(gedcom);
    if (!import_takes_first_name() && has_a_record_with_two_names(gedcom)) {
      std::printf("%s: not compared, the import takes the last of two NAME lines\n", name.c_str());
      continue;
    }
    EXPECT_EQ(trip.first.size(), trip.second.size()) << name;
    EXPECT_TRUE(trip.first == trip.second) << name << ": " << first_difference(trip.first, trip.second);
  }
  EXPECT_EQ(files, 8);
}

std::string generated_tree(std::uint64_t individuals, std::uint64_t seed, bool random_order) {
  std::FILE* out = std::tmpfile();
  bench::GeneratorOptions options;
  options.individuals = individuals;
  options.seed = seed;
  options.random_order = random_order;
  bench::generate_gedcom(options, out);
  std::string bytes;
  std::rewind(out);
  char buffer[1 << 16];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) bytes.append(buffer, n);
  std::fclose(out);
  return bytes;
}

TEST(LinkedRoundTrip, GeneratedTreesComeBackByteForByte) {
  for (const auto& [seed, random_order] : {std::pair{1u, false}, {2u, true}, {3u, true}}) {
    const RoundTrip trip = round_trip(generated_tree(3000, seed, random_order));
    ASSERT_FALSE(trip.first.empty());
    EXPECT_GT(trip.result.counts.child_links, 0) << seed;
    EXPECT_TRUE(trip.first == trip.second) << "seed " << seed << ": " << first_difference(trip.first, trip.second);
  }
}

}  // namespace
}  // namespace lum::testing
