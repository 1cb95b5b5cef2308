// The exported GEDCOM as the programs that users use read it: Gramps (its
// command line imports the file and writes its own XML) and libgedcom-perl's
// validate. Each test skips, saying so, where its reader is not installed.
//
// Three exports are read: one of a data file made by the import from a
// GEDCOM file of today (names and notes in accented Latin, Polish, Cyrillic
// and CJK, note records, a name longer than its field, blank runs in a line's
// head), one of a data file made by hand, and one of a data file of an older
// program, in the PC character set.
// The linked export is read of the same three data files, of one made by
// hand for it, of the real files of other programs and of a generated tree:
// the readers must find the family tree the data file gives.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "datafile/record.h"
#include "export/export_fixtures.h"
#include "export/linked_export.h"
#include "gedcom_generator.h"
#include "platform/posix_file_system.h"
#include "platform/utf8.h"
#include "support/command_output.h"
#include "support/data_file_bytes.h"
#include "support/harness.h"
#include "support/progress_recorder.h"
#include "support/real_gedcom_files.h"
#include "support/temporary_folder.h"

namespace lum::testing {
namespace {

namespace fs = std::filesystem;

struct Name {
  std::string given;
  std::string surname;
  bool operator==(const Name&) const = default;
};

void PrintTo(const Name& name, std::ostream* out) { *out << '"' << name.given << "\" /" << name.surname << '/'; }

std::string trimmed(std::string_view text) {
  std::size_t end = text.find_last_not_of(' ');
  return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

// The first `width` bytes, without a UTF-8 character that the cut leaves
// unfinished: the data file's fields hold whole characters.
std::string whole_characters(std::string_view text, std::size_t width) {
  std::string_view kept = text.substr(0, width);
  if (kept.size() == text.size()) return std::string(kept);
  for (std::size_t back = 1; back <= 3 && back <= kept.size(); ++back) {
    const auto byte = static_cast<unsigned char>(kept[kept.size() - back]);
    if (byte < 0x80) break;
    if (byte >= 0xC0) {
      const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
      if (back < length) kept.remove_suffix(back);
      break;
    }
  }
  return std::string(kept);
}

// "Surname, Given" as the data file holds a name.
Name name_of(std::string_view field) {
  std::string text = trimmed(field);
  std::size_t comma = text.find(',');
  if (comma == std::string::npos) return {text, ""};
  std::string given = text.substr(comma + 1);
  if (!given.empty() && given.front() == ' ') given.erase(0, 1);
  return {trimmed(given), trimmed(text.substr(0, comma))};
}

// The individuals that the export makes of the data file's records, in the
// order of their numbers, each with the name the data file gives it: one
// for an event record, the person and the spouse named in Relatives for a
// marriage record.
std::vector<Name> individuals_of(const std::string& data_file) {
  std::vector<Name> names;
  for (const std::string& record : event_records(data_file)) {
    const std::string type = field(record, event_field::kEventType);
    const std::string name = field(record, event_field::kName);
    if (type.rfind("MARRIAGE", 0) == 0) {
      names.push_back(name_of(name));
      const std::string relatives = field(record, event_field::kRelatives);
      if (relatives[2] != ' ')
        names.push_back(name_of(whole_characters(relatives.substr(2), event_field::kName.width)));
    } else {
      names.push_back(name_of(name));
    }
  }
  return names;
}

bool libgedcom_available() { return run_command("perl -MGedcom -e 1 >/dev/null 2>&1").status == 0; }

// Its output: a line of "valid" for each grammar, the counts, and every
// warning it gave.
std::string validate(const fs::path& file) {
  return run_command("perl " + shell_quoted(LUM_SOURCE_DIR "/tests/readers/validate_gedcom.pl") + " " +
                     shell_quoted(file.string()) + " 2>&1")
      .output;
}

struct GrampsImport {
  CommandResult run;
  std::string xml;  // its export, uncompressed
};

// Gramps imports the file into a new family tree under a home folder of its
// own and writes the tree as Gramps XML.
GrampsImport gramps_import(const fs::path& file) {
  TemporaryFolder scratch("lumgramps");
  const fs::path home = scratch.path() / "home";
  const fs::path out = scratch.path() / "out.gramps";
  fs::create_directories(home);
  GrampsImport result;
  result.run = run_command(
      "cd " + shell_quoted(scratch.path().string()) +
      " && env -u GRAMPSHOME -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME"
      " HOME=" +
      shell_quoted(home.string()) + " LC_ALL=C.UTF-8 LANG=C.UTF-8 gramps -y -i " + shell_quoted(file.string()) +
      " -e " + shell_quoted(out.string()) + " 2>&1");
  result.xml = run_command("gzip -dc " + shell_quoted(out.string()) + " 2>&1").output;
  return result;
}

std::string element(const std::string& xml, const std::string& tag) {
  std::size_t open = xml.find("<" + tag + ">");
  if (open == std::string::npos) return "";
  open += tag.size() + 2;
  return xml.substr(open, xml.find("</" + tag + ">", open) - open);
}

// The people of Gramps XML by their Gramps ID: @I12@ of the GEDCOM file is
// I0012. The first name of each; the fixtures hold no character that XML
// would escape.
std::map<std::string, Name> gramps_people(const std::string& xml) {
  std::map<std::string, Name> people;
  for (std::size_t at = xml.find("<person "); at != std::string::npos; at = xml.find("<person ", at + 1)) {
    std::size_t end = xml.find("</person>", at);
    const std::string person = xml.substr(at, end - at);
    std::size_t id = person.find(" id=\"") + 5;
    const std::string name = person.substr(0, person.find("</name>"));
    people[person.substr(id, person.find('"', id) - id)] = {element(name, "first"), element(name, "surname")};
  }
  return people;
}

std::string gramps_id(std::size_t number) {
  std::string digits = std::to_string(number);
  std::string id(1, 'I');  // appended: GCC 12 -O3 misjudges "I" + std::string (-Wrestrict)
  id.append(digits.size() < 4 ? 4 - digits.size() : 0, '0');
  return id + digits;
}

void expect_gramps_reads(const fs::path& exported, const std::string& data_file) {
  GrampsImport gramps = gramps_import(exported);
  ASSERT_EQ(gramps.run.status, 0) << gramps.run.output;
  EXPECT_NE(gramps.run.output.find("No errors detected"), std::string::npos) << gramps.run.output;
  const std::map<std::string, Name> people = gramps_people(gramps.xml);
  const std::vector<Name> expected = individuals_of(data_file);
  EXPECT_EQ(people.size(), expected.size()) << gramps.xml;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    auto person = people.find(gramps_id(i + 1));
    ASSERT_NE(person, people.end()) << gramps_id(i + 1) << " missing:\n" << gramps.xml;
    EXPECT_EQ(person->second, expected[i]) << gramps_id(i + 1);
  }
}

void expect_libgedcom_validates(const fs::path& exported, const std::string& data_file) {
  std::size_t families = 0;
  for (const std::string& record : event_records(data_file)) {
    if (field(record, event_field::kEventType).rfind("MARRIAGE", 0) == 0) ++families;
  }
  EXPECT_EQ(validate(exported), "5.5 valid\n5.5.1 valid\nINDI " + std::to_string(individuals_of(data_file).size()) +
                                    " FAM " + std::to_string(families) + "\n");
}

// --- The export of a GEDCOM file of today, imported by the program ---------

// Every line of a GEDCOM file of today that the program must carry whole:
// UTF-8 in every script, notes kept as note records before and after the
// individuals (one with CONT, one whose text begins on a CONC line), a name
// and a wife's name cut inside a character by their fields, and a record
// whose lines have runs of blanks in their heads.
const std::string kTodaysFile = gedcom({
    "0 HEAD",
    "1 SOUR TODAY",
    "1 GEDC",
    "2 VERS 5.5.1",
    "2 FORM LINEAGE-LINKED",
    "1 CHAR UTF-8",
    "0 @N1@ NOTE Née à Lyon.",
    "1 CONT Morte à Paris.",
    "0 @I1@ INDI",
    "1 NAME José María /Marín López/",
    "1 SEX M",
    "1 BIRT",
    "2 DATE 12 MAR 1850",
    "2 PLAC Sevilla, Andalucía",
    "1 NOTE Nació en Triana.",
    "0 @I2@ INDI",
    "1 NAME Żaneta Jadwiga Bożena /Łukasiewicz-Wiśniewska/",
    "1 SEX F",
    "1 BIRT",
    "2 PLAC Kraków, Małopolska",
    "1 NOTE @N2@",
    "0 @I3@ INDI",
    "1 NAME Пётр Ильич Модестович /Чайковский/",
    "1 SEX M",
    "1 BIRT",
    "2 PLAC Воткинск",
    "1 NOTE Композитор.",
    "0 @I4@ INDI",
    "1 NAME 花子 /山田/",
    "1 SEX F",
    "1 DEAT",
    "2 PLAC 東京",
    "1 NOTE 東京で生まれた。",
    "0 @I5@ INDI",
    "1 NAME Amélie /Lefèvre/",
    "1 SEX F",
    "1 BIRT",
    "2 PLAC Lyon, Rhône",
    "1 FAMC @F1@",
    "1 NOTE @N1@",
    "0  @I6@   INDI",
    "1   NAME Edward /Wettin/",
    "1   SEX M",
    "1   BIRT",
    "2   DATE 9 NOV 1841",
    "2   PLAC Coburg",
    "0 @F1@ FAM",
    "1 HUSB @I1@",
    "1 WIFE @I2@",
    "1 CHIL @I5@",
    "1 MARR",
    "2 DATE 1875",
    "1 NOTE @N3@",
    "0 @N2@ NOTE Żyła długo.",
    "0 @N3@ NOTE",
    "1 CONC Ślub w katedrze.",
    "0 TRLR",
});

// Imports the file above as world.DAT and exports that as out.GED.
class TodaysFile : public ::testing::Test {
 protected:
  void SetUp() override {
    h_.write_file("world.ged", kTodaysFile);
    h_.any_key().keys("1").type("world").type("world");
    h_.key_when_shown(' ', "Successful Completion");
    h_.keys("2").type("world").type("out");
    h_.key_when_shown(' ', "Successful Completion");
    h_.run();
    data_file_ = h_.read_file("world.DAT");
    exported_ = fs::path(h_.folder()) / "out.GED";
    ASSERT_TRUE(fs::exists(exported_)) << "the import or the export did not complete";
  }

  Harness h_;
  std::string data_file_;
  fs::path exported_;
};

TEST_F(TodaysFile, ImportsWithWholeNamesAndNotesAndExportsAsUtf8) {
  std::vector<std::string> names, notes;
  std::vector<std::string> records = event_records(data_file_);
  for (const std::string& record : records) {
    names.push_back(trimmed(field(record, event_field::kName)));
    notes.push_back(trimmed(field(record, event_field::kNote)));
    EXPECT_TRUE(valid_utf8(record)) << "a field ends in half a character: " << record;
  }
  EXPECT_EQ(names, (std::vector<std::string>{
                       "Marín López, José María",
                       "Łukasiewicz-Wiśniewska, Żaneta Jadwiga Bo",  // cut before "ż"
                       "Чайковский, Пётр Ильич М",                   // cut before "о"
                       "山田, 花子",
                       "Lefèvre, Amélie",
                       "Wettin, Edward",
                       "Marín López, José María",
                   }));
  EXPECT_EQ(notes, (std::vector<std::string>{
                       "Nació en Triana.",
                       "Żyła długo.",
                       "Композитор.",
                       "東京で生まれた。",
                       "Née à Lyon. Morte à Paris.",
                       "",
                       "Ślub w katedrze.",
                   }));
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(field(records.back(), event_field::kRelatives), "S-Łukasiewicz-Wiśniewska, Żaneta Jadwiga Bożena")
      << "the wife's name whole, 51 bytes";
  EXPECT_EQ(split_lines(h_.read_file("out.GED")).at(13), "1 CHAR UTF-8");
}

TEST_F(TodaysFile, GrampsReadsTheExportWithoutErrorsAndEveryNameIntact) {
  if (!program_available("gramps")) GTEST_SKIP() << missing_program_message("gramps", "gramps");
  expect_gramps_reads(exported_, data_file_);
}

TEST_F(TodaysFile, LibgedcomPerlValidatesTheExportWithoutWarnings) {
  if (!libgedcom_available()) GTEST_SKIP() << missing_program_message("the Perl module Gedcom", "libgedcom-perl");
  expect_libgedcom_validates(exported_, data_file_);
}

// --- The export of a data file made by hand ------------------------------

// Every script again, and a note holding line breaks that would make a
// GEDCOM line of their own: the readers must find seven individuals.
std::string hand_made_data_file() {
  return data_file_bytes(
      " 6", {{.name = "Marín López, José María",
              .sex = "M",
              .type = "BIRTH",
              .date = "12 MAR 1850",
              .place = "Sevilla, Andalucía",
              .relatives = "F-Marín, Juan  M-López, Ana",
              .note = "Nació en Triana."},
             {.name = "Łukasiewicz, Zofia", .sex = "F", .type = "BIRTH", .place = "Kraków", .note = "Żyła długo."},
             {.name = "Чайковский, Пётр Ильич",
              .sex = "M",
              .type = "DEATH",
              .date = "1893",
              .place = "Клин",
              .note = "Композитор."},
             {.name = "山田, 花子", .sex = "F", .type = "BURIAL", .place = "東京", .note = "東京で生まれた。"},
             {.name = "Marín López, José María",
              .sex = "M",
              .type = "MARRIAGE",
              .date = "1875",
              .relatives = "S-Łukasiewicz, Zofia",
              .note = "Ślub w katedrze."},
             {.name = "Doe, Jane",
              .sex = "F",
              .type = "BIRTH",
              .place = "York\r\n1 DEAT",
              .note = "Ann\r\n0 @I9@ INDI\r\n1 NAME Injected /Person/"}});
}

class HandMadeDataFile : public ::testing::Test {
 protected:
  void SetUp() override {
    data_file_ = hand_made_data_file();
    h_.write_file("hand.DAT", data_file_);
    h_.any_key().keys("2").type("hand").type("out");
    h_.key_when_shown(' ', "Successful Completion");
    h_.run();
    exported_ = fs::path(h_.folder()) / "out.GED";
    ASSERT_TRUE(fs::exists(exported_)) << "the export did not complete";
    ASSERT_EQ(split_lines(h_.read_file("out.GED")).at(13), "1 CHAR UTF-8");
  }

  Harness h_;
  std::string data_file_;
  fs::path exported_;
};

TEST_F(HandMadeDataFile, GrampsReadsTheExportWithoutErrorsAndEveryNameIntact) {
  if (!program_available("gramps")) GTEST_SKIP() << missing_program_message("gramps", "gramps");
  expect_gramps_reads(exported_, data_file_);
}

TEST_F(HandMadeDataFile, LibgedcomPerlValidatesTheExportWithoutWarnings) {
  if (!libgedcom_available()) GTEST_SKIP() << missing_program_message("the Perl module Gedcom", "libgedcom-perl");
  expect_libgedcom_validates(exported_, data_file_);
}

// --- The export of a data file in the PC character set -----------------

// A data file as older programs wrote it, in code page 437 (ü 0x81, é 0x82,
// è 0x8A, Ä 0x8E, Å 0x8F, ö 0x94, í 0xA1, ñ 0xA4, ß 0xE1), and the same
// records in UTF-8: the readers must find the names of the second.
std::string pc_character_set_data_file() {
  return data_file_bytes(
      " 4",
      {{.name = "M\x81ller, J\x81rgen", .sex = "M", .type = "BIRTH", .place = "M\x81nchen", .note = "Gro\xE1vater"},
       {.name = "Lef\x8Avre, Am\x82lie",
        .sex = "F",
        .type = "BIRTH",
        .place = "Orl\x82"
                 "ans"},
       {.name = "Garc\xA1"
                "a, Jos\x82",
        .sex = "M",
        .type = "MARRIAGE",
        .date = "1875",
        .relatives = "S-Pe\xA4"
                     "a, In\x82s"},
       {.name = "\x8Ervik, \x8Fsa", .sex = "F", .type = "DEATH", .place = "G\x94teborg"}});
}

std::string pc_character_set_data_file_as_utf8() {
  return data_file_bytes(
      " 4", {{.name = "Müller, Jürgen", .sex = "M", .type = "BIRTH", .place = "München", .note = "Großvater"},
             {.name = "Lefèvre, Amélie", .sex = "F", .type = "BIRTH", .place = "Orléans"},
             {.name = "García, José", .sex = "M", .type = "MARRIAGE", .date = "1875", .relatives = "S-Peña, Inés"},
             {.name = "Ärvik, Åsa", .sex = "F", .type = "DEATH", .place = "Göteborg"}});
}

class PcCharacterSetDataFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string pc = pc_character_set_data_file();
    as_utf8_ = pc_character_set_data_file_as_utf8();
    h_.write_file("pc.DAT", pc);
    h_.any_key().keys("2").type("pc").type("out");
    h_.key_when_shown(' ', "Successful Completion");
    h_.run();
    exported_ = fs::path(h_.folder()) / "out.GED";
    ASSERT_TRUE(fs::exists(exported_)) << "the export did not complete";
    const std::string text = h_.read_file("out.GED");
    ASSERT_EQ(split_lines(text).at(13), "1 CHAR UTF-8");
    ASSERT_TRUE(valid_utf8(text));
  }

  Harness h_;
  std::string as_utf8_;
  fs::path exported_;
};

TEST_F(PcCharacterSetDataFile, GrampsReadsEveryAccentedNameRight) {
  if (!program_available("gramps")) GTEST_SKIP() << "gramps is not installed (Debian package gramps)";
  expect_gramps_reads(exported_, as_utf8_);
  const std::string xml = gramps_import(exported_).xml;
  for (const char* place : {"München", "Orléans", "Göteborg"}) {
    EXPECT_NE(xml.find(place), std::string::npos) << place;
  }
}

TEST_F(PcCharacterSetDataFile, LibgedcomPerlValidatesTheExportWithoutWarnings) {
  if (!libgedcom_available()) GTEST_SKIP() << "libgedcom-perl is not installed (Debian package libgedcom-perl)";
  expect_libgedcom_validates(exported_, as_utf8_);
}

// --- The linked export -------------------------------------------------------

// The family tree that a data file gives, counted here from its fields
// alone: people by their numbers (and each record without one), a family
// per marriage record and one per pair of parents that none joins, and each
// child once in each of its families.
struct Tree {
  std::size_t people = 0;
  std::size_t families = 0;
  std::size_t child_links = 0;
};

// A person's own record: one of its events, or the PERSON record of an
// individual without events.
bool is_person_event(const std::string& type) {
  for (const char* word : {"BIRTH", "CHRISTENING", "DEATH", "BURIAL"}) {
    if (type.rfind(word, 0) == 0) return true;
  }
  return type == "PERSON      ";
}

Tree tree_of(const std::string& data_file) {
  auto number = [](const std::string& record, Field f) { return trimmed(field(record, f)); };
  std::set<std::string> people;
  std::size_t unnumbered = 0;
  std::vector<std::pair<std::string, std::string>> couples;
  const std::vector<std::string> records = event_records(data_file);
  for (const std::string& record : records) {
    const std::string type = field(record, event_field::kEventType);
    const std::string person = number(record, event_field::kPersonNumber);
    const std::string other = number(record, event_field::kFatherNumber);
    if (type.rfind("MARRIAGE", 0) == 0) {
      const bool husband = field(record, event_field::kRelatives).rfind("S-", 0) == 0;
      couples.emplace_back(husband ? person : "", husband ? other : person);
      for (const std::string& p : {person, husband ? other : std::string()}) {
        if (!p.empty()) people.insert(p);
      }
    } else if (is_person_event(type)) {
      if (person.empty()) ++unnumbered;
      for (const std::string& p : {person, other, number(record, event_field::kMotherNumber)}) {
        if (!p.empty()) people.insert(p);
      }
    }
  }
  auto first_family = [&](const std::string& h, const std::string& w) -> long {
    for (std::size_t f = 0; f < couples.size(); ++f) {
      if (couples[f] == std::pair{h, w}) return static_cast<long>(f);
    }
    return -1;
  };
  std::set<std::pair<long, std::string>> links;
  std::map<std::pair<std::string, std::string>, long> made;
  std::size_t n = 0;
  for (const std::string& record : records) {
    ++n;
    if (!is_person_event(field(record, event_field::kEventType))) continue;
    const std::string father = number(record, event_field::kFatherNumber);
    const std::string mother = number(record, event_field::kMotherNumber);
    if (father.empty() && mother.empty()) continue;
    std::string child = number(record, event_field::kPersonNumber);
    if (child.empty()) child = "record " + std::to_string(n);
    if (long f = first_family(father, mother); f >= 0) {
      links.insert({f, child});
    } else if (!father.empty() && !mother.empty() && first_family(father, "") >= 0 && first_family("", mother) >= 0) {
      links.insert({first_family(father, ""), child});
      links.insert({first_family("", mother), child});
    } else {
      auto [it, added] = made.emplace(std::pair{father, mother}, static_cast<long>(couples.size() + made.size()));
      links.insert({it->second, child});
    }
  }
  return {people.size() + unnumbered, couples.size() + made.size(), links.size()};
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The data file's linked export, as the readers read it.
class LinkedExportRead : public ::testing::Test {
 protected:
  fs::path exported(const std::string& data_file) {
    const fs::path data = folder_.path() / ("data" + std::to_string(++files_) + ".DAT");
    const fs::path out = folder_.path() / ("linked" + std::to_string(files_) + ".GED");
    std::FILE* file = std::fopen(data.c_str(), "wb");
    std::fwrite(data_file.data(), 1, data_file.size(), file);
    std::fclose(file);
    PosixFileSystem system;
    FixedClock clock(Date{2024, 5, 6});
    ProgressRecorder progress;
    const LinkedExportResult result = run_linked_export(data.string(), out.string(), {}, system, clock, progress);
    EXPECT_TRUE(result.done()) << result.failure.code.value << " at " << result.failure.location.value;
    return out;
  }

  // Gramps finds no error and the tree's people, families and children;
  // validate passes both grammars with no warning.
  void expect_read_as_the_tree(const std::string& data_file, const std::string& what) {
    const fs::path file = exported(data_file);
    const Tree tree = tree_of(data_file);
    if (gramps_) {
      GrampsImport gramps = gramps_import(file);
      EXPECT_EQ(gramps.run.status, 0) << what << gramps.run.output;
      EXPECT_NE(gramps.run.output.find("No errors detected"), std::string::npos) << what << gramps.run.output;
      EXPECT_EQ(occurrences(gramps.xml, "<person "), tree.people) << what;
      EXPECT_EQ(occurrences(gramps.xml, "<family "), tree.families) << what;
      EXPECT_EQ(occurrences(gramps.xml, "<childref "), tree.child_links) << what;
    }
    if (libgedcom_) {
      EXPECT_EQ(validate(file), "5.5 valid\n5.5.1 valid\nINDI " + std::to_string(tree.people) + " FAM " +
                                    std::to_string(tree.families) + "\n")
          << what;
    }
  }

  void SetUp() override {
    gramps_ = program_available("gramps");
    libgedcom_ = libgedcom_available();
    if (!gramps_ && !libgedcom_) {
      GTEST_SKIP() << "neither gramps nor libgedcom-perl is installed (Debian packages gramps, libgedcom-perl)";
    }
    if (!gramps_) std::printf("gramps is not installed (Debian package gramps): only validate reads the files\n");
    if (!libgedcom_)
      std::printf("libgedcom-perl is not installed (Debian package libgedcom-perl): only Gramps reads\n");
  }

  TemporaryFolder folder_{"lumlinked"};
  int files_ = 0;
  bool gramps_ = false;
  bool libgedcom_ = false;
};

TEST_F(LinkedExportRead, AHandMadeDataFileOfEveryKindOfFamily) {
  const std::string data_file = data_file_bytes(
      " 11", {{.name = "Marín López, José María",
               .sex = "M",
               .type = "BIRTH",
               .date = "12 MAR 1850",
               .place = "Sevilla",
               .relatives = "F-Marín, Juan   M-López, Ana",
               .note = "Nació en Triana.",
               .person = "000001",
               .father = "000010",
               .mother = "000011"},
              {.name = "Marín López, José María",
               .sex = "M",
               .type = "MARRIAGE",
               .date = "1875",
               .relatives = "S-Łukasiewicz, Zofia",
               .note = "Ślub.",
               .person = "000001",
               .father = "000002"},
              {.name = "Marín López, José María",
               .sex = "M",
               .type = "MARRIAGE",
               .date = "1880",
               .relatives = "S-Łukasiewicz, Zofia",
               .person = "000001",
               .father = "000002"},
              {.type = "MARRIAGE"},
              {.name = "Natural, Father", .sex = "M", .type = "MARRIAGE", .relatives = "S-", .person = "000020"},
              {.name = "Adoptive, Mother", .sex = "F", .type = "MARRIAGE", .person = "000021"},
              {.name = "Marín, Ana",
               .sex = "F",
               .type = "BIRTH",
               .relatives = "F-Marín López, José María   M-Łukasiewicz, Zofia",
               .person = "000003",
               .father = "000001",
               .mother = "000002"},
              {.name = "Child, Adopted",
               .sex = "U",
               .type = "BIRTH",
               .relatives = "F-Natural, Father   M-Adoptive, Mother",
               .person = "000004",
               .father = "000020",
               .mother = "000021"},
              {.name = "Cohen, David", .sex = "M", .type = "DEATH", .date = "@#DHEBREW@ 29 T", .person = "000005"},
              {.type = "BIRTH", .place = "York\r\n1 DEAT", .note = "Ann\r\n0 @I9@ INDI", .father = "000005"},
              {.name = "Doe, Jane", .sex = "F", .type = "BURIAL", .date = "1901", .person = "000006"}});
  expect_read_as_the_tree(data_file, "hand-made: ");
}

// The data files the plain export is read of: both exports over the same
// files, the PC character set's read as UTF-8 by the linked export too.
TEST_F(LinkedExportRead, TheDataFilesThePlainExportIsReadOf) {
  expect_read_as_the_tree(hand_made_data_file(), "the hand-made data file of the plain export: ");
  expect_read_as_the_tree(pc_character_set_data_file(), "the PC character set: ");
  const std::string text = read_text_file(exported(pc_character_set_data_file()).string());
  EXPECT_NE(text.find("\r\n1 CHAR UTF-8\r\n"), std::string::npos);
  for (const char* utf8 :
       {"Jürgen", "Müller", "Amélie", "Lefèvre", "Åsa", "Ärvik", "München", "Orléans", "Göteborg", "Großvater"}) {
    EXPECT_NE(text.find(utf8), std::string::npos) << utf8;
  }
}

TEST_F(LinkedExportRead, TheDataFilesOfRealFilesAndOfAGeneratedTree) {
  std::vector<std::pair<std::string, std::string>> gedcom_files;
  if (fs::is_directory(real_gedcom_folder())) {
    for (const auto& entry : fs::directory_iterator(real_gedcom_folder())) {
      if (entry.path().extension() != ".md") {
        gedcom_files.emplace_back(entry.path().filename().string(), read_text_file(entry.path().string()));
      }
    }
  } else {
    std::printf("%s\n", missing_real_gedcom_folder_message().c_str());
  }
  std::FILE* tree = std::tmpfile();
  bench::GeneratorOptions options;
  options.individuals = 400;
  options.random_order = true;
  bench::generate_gedcom(options, tree);
  std::string bytes(static_cast<std::size_t>(std::ftell(tree)), '\0');
  std::rewind(tree);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), tree));
  std::fclose(tree);
  gedcom_files.emplace_back("a generated tree", bytes);
  gedcom_files.emplace_back("today's file", kTodaysFile);

  for (const auto& [name, gedcom] : gedcom_files) {
    Harness h(Harness::Storage::kMemory);
    h.write_file("family.ged", gedcom);
    h.any_key().keys("1").type("family").type("out");
    h.key_when_shown(' ', "Successful Completion");
    h.run();
    ASSERT_TRUE(h.exists("out.DAT")) << name;
    expect_read_as_the_tree(h.read_file("out.DAT"), name + ": ");
  }
}

}  // namespace
}  // namespace lum::testing
