#include "import/family_index.h"
#include "import/line_index.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace lum::testing {
namespace {

using Parents = FamilyIndex::Parents;

// The look-up as it reads FAM.TMP on disk, step by step: a read position
// that carries over, a pass counter, and reopening as a return to the first
// line. Where the disk version would read past the last line (error 62,
// only for a FAM.TMP without its closing "0 TRLR"), it does what FamilyIndex
// documents: the entries end there as at "0 TRLR", and a look-up that would
// start past the end starts at the first line.
class LiteralFamilyLookup {
 public:
  explicit LiteralFamilyLookup(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  Parents lookup(const std::string& sought) {
    Parents parents;
    if (lines_.empty()) return parents;
    if (end_of_file()) past_end();
    bool go_on = true;
    int pass = 1;
    while (go_on) {
      std::string line = lines_[position_++];
      bool reached_end = end_of_file();
      if (pass == 3) go_on = false;
      if (reached_end) {
        reopen();
        ++pass;
      }
      if (line == sought) {
        read_parent_entries(parents);
        go_on = false;
      }
    }
    return parents;
  }

  // Between look-ups a position past the last line is the first line.
  std::size_t position() const { return end_of_file() ? 0 : position_; }
  int past_end_reads() const { return past_end_reads_; }

 private:
  void read_parent_entries(Parents& parents) {
    for (;;) {
      if (end_of_file()) return past_end();
      std::string line = lines_[position_++];
      if (line.starts_with("0 TRLR")) return reopen();
      if (!line.starts_with("1 F") && !line.starts_with("1 M")) return;
      if (line.starts_with("1 F")) {
        parents.father_entry = line;
        if (end_of_file()) {
          parents.father_xref.clear();
          return past_end();
        }
        parents.father_xref = lines_[position_++];
      }
      if (line.starts_with("1 M")) {
        parents.mother_entry = line;
        if (end_of_file()) {
          parents.mother_xref.clear();
          return past_end();
        }
        parents.mother_xref = lines_[position_++];
      }
    }
  }

  bool end_of_file() const { return position_ == lines_.size(); }
  void reopen() { position_ = 0; }
  void past_end() {
    ++past_end_reads_;
    reopen();
  }

  std::vector<std::string> lines_;
  std::size_t position_ = 0;
  int past_end_reads_ = 0;
};

void expect_same(const Parents& got, const Parents& want, const std::string& where) {
  EXPECT_EQ(got.father_entry, want.father_entry) << where;
  EXPECT_EQ(got.father_xref, want.father_xref) << where;
  EXPECT_EQ(got.mother_entry, want.mother_entry) << where;
  EXPECT_EQ(got.mother_xref, want.mother_xref) << where;
}

std::string describe(const std::vector<std::string>& lines, const std::vector<std::string>& sought) {
  std::string out = "FAM.TMP:";
  for (const std::string& l : lines) out += " [" + l + "]";
  out += "\nsought:";
  for (const std::string& s : sought) out += " [" + s + "]";
  return out;
}

// Whether a cross-reference was read from the line named for it.
bool read_from(const std::vector<std::string>& lines, std::size_t line, const std::string& xref) {
  return line == FamilyIndex::kNoLine ? xref.empty() : line < lines.size() && lines[line] == xref;
}

// Runs one file and one sequence of look-ups through both; gives the literal
// version's count of reads past the end. Every third look-up is made as one
// in file order, which must not change what it finds.
int compare_lookups(const std::vector<std::string>& lines, const std::vector<std::string>& sought) {
  FamilyIndex index(lines);
  LiteralFamilyLookup literal(lines);
  Parents got;
  for (std::size_t k = 0; k < sought.size(); ++k) {
    Parents want = literal.lookup(sought[k]);
    index.lookup(sought[k], got, k % 3 != 0);
    if (got.father_entry != want.father_entry || got.father_xref != want.father_xref ||
        got.mother_entry != want.mother_entry || got.mother_xref != want.mother_xref ||
        index.read_position() != literal.position() || !read_from(lines, got.father_line, got.father_xref) ||
        !read_from(lines, got.mother_line, got.mother_xref)) {
      std::string where = "look-up " + std::to_string(k) + "\n" + describe(lines, sought);
      expect_same(got, want, where);
      EXPECT_EQ(index.read_position(), literal.position()) << where;
      EXPECT_TRUE(read_from(lines, got.father_line, got.father_xref)) << where;
      EXPECT_TRUE(read_from(lines, got.mother_line, got.mother_xref)) << where;
      break;
    }
  }
  return literal.past_end_reads();
}

class RandomFamilies {
 public:
  // `long_lines`: about half the references and names longer than
  // LineIndex::kLongLine, so that the index keeps them in its scratch file;
  // the texts of one kind then have one length and differ in a byte.
  explicit RandomFamilies(unsigned seed, bool long_lines = false) : rng_(seed), long_lines_(long_lines) {}

  int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(rng_); }
  bool chance(int percent) { return pick(100) < percent; }

  std::string family_reference() {
    static const char* const kForms[] = {"@F%@", "@F%@", "@F%@", "@X%@", "@%@", "@FAM%@", "F%"};
    std::string form = kForms[pick(7)];
    const int n = pick(families_ + 2);
    return lengthened(form.replace(form.find('%'), 1, std::to_string(n)), n);
  }
  std::string entry() {
    static const char* const kNames[] = {"John /Smith/", "Mary", "", "Ann /Lee/ Jr", "@F1@"};
    const int n = pick(5);
    return std::string(chance(50) ? "1 FATH " : "1 MOTH ") + lengthened(kNames[n], n);
  }
  std::string person_reference() {
    const int n = pick(6);
    return lengthened("@I" + std::to_string(n) + "@", n);
  }

  // As pass 2 writes it: each family line, an entry and its cross-reference
  // for every husband and wife line found, then "0 TRLR". Families may stand
  // twice, have no entries, more than two, or two of one kind.
  std::vector<std::string> well_formed(int families) {
    families_ = families;
    std::vector<std::string> lines;
    for (int f = 0; f < families; ++f) {
      lines.push_back(family_reference());
      int entries = chance(10) ? 3 + pick(2) : pick(3);
      for (int e = 0; e < entries; ++e) {
        lines.push_back(entry());
        lines.push_back(person_reference());
      }
    }
    lines.push_back("0 TRLR");
    return lines;
  }

  // Anything at all: lines of every kind in any order, often without
  // "0 TRLR" at the end, entries without cross-references, empty lines.
  std::vector<std::string> scrambled() {
    families_ = 3;
    static const char* const kOthers[] = {"0 TRLR", "0 TRLRX", "", "1 F", "1 M", "1 X", "2 FNUM @I1@"};
    std::vector<std::string> lines;
    int n = pick(14);
    for (int i = 0; i < n; ++i) {
      switch (pick(4)) {
        case 0: lines.push_back(family_reference()); break;
        case 1: lines.push_back(entry()); break;
        case 2: lines.push_back(person_reference()); break;
        default: lines.push_back(kOthers[pick(7)]); break;
      }
    }
    if (chance(40)) lines.push_back("0 TRLR");
    return lines;
  }

  // Mostly lines of the file (family lines above all), sometimes absent
  // families or other texts.
  std::vector<std::string> lookups(const std::vector<std::string>& lines, int count) {
    std::vector<std::string> sought;
    for (int k = 0; k < count; ++k) {
      int kind = pick(10);
      if (kind < 6 && !lines.empty()) {
        sought.push_back(lines[static_cast<std::size_t>(pick(static_cast<int>(lines.size())))]);
      } else if (kind < 9) {
        sought.push_back(family_reference());
      } else {
        sought.push_back(chance(50) ? "" : "0 TRLR");
      }
    }
    return sought;
  }

  // The family lines in file order, as pass 3 meets the families, with a
  // few other look-ups (children's) between them.
  std::vector<std::string> in_file_order(const std::vector<std::string>& lines) {
    std::vector<std::string> sought;
    for (const std::string& line : lines) {
      if (line.starts_with("1 ") || line.starts_with("0 TRLR")) continue;
      if (chance(30)) sought.push_back(lookups(lines, 1).front());
      sought.push_back(line);
    }
    return sought;
  }

 private:
  // The same text for the same `n`: a padding before its last byte.
  std::string lengthened(std::string text, int n) const {
    if (!long_lines_ || n % 2 == 1 || text.empty()) return text;
    return text.insert(text.size() - 1, LineIndex::kLongLine, '~');
  }

  std::mt19937 rng_;
  bool long_lines_;
  int families_ = 4;
};

TEST(FamilyIndex, MatchesTheLiteralLookUpOnFilesAsPassTwoWritesThem) {
  RandomFamilies random(20240501);
  for (int c = 0; c < 4000 && !HasFailure(); ++c) {
    std::vector<std::string> lines = random.well_formed(random.pick(9));
    std::vector<std::string> sought = random.lookups(lines, 1 + random.pick(40));
    // A file that ends in "0 TRLR" never makes the disk version read past it.
    EXPECT_EQ(compare_lookups(lines, sought), 0) << describe(lines, sought);
    sought = random.in_file_order(lines);
    EXPECT_EQ(compare_lookups(lines, sought), 0) << describe(lines, sought);
  }
}

TEST(FamilyIndex, MatchesTheLiteralLookUpOnScrambledFiles) {
  RandomFamilies random(77);
  int past_end = 0;
  for (int c = 0; c < 4000 && !HasFailure(); ++c) {
    std::vector<std::string> lines = random.scrambled();
    past_end += compare_lookups(lines, random.lookups(lines, 1 + random.pick(30)));
  }
  EXPECT_GT(past_end, 0);  // the cases without "0 TRLR" were met
}

TEST(FamilyIndex, MatchesTheLiteralLookUpWithLinesKeptInTheScratchFile) {
  RandomFamilies random(1024, true);
  int past_end = 0;
  for (int c = 0; c < 2000 && !HasFailure(); ++c) {
    std::vector<std::string> lines = random.well_formed(random.pick(9));
    EXPECT_EQ(compare_lookups(lines, random.lookups(lines, 1 + random.pick(40))), 0) << describe(lines, {});
    lines = random.scrambled();
    past_end += compare_lookups(lines, random.lookups(lines, 1 + random.pick(30)));
  }
  EXPECT_GT(past_end, 0);
}

TEST(FamilyIndex, MatchesTheLiteralLookUpOnLargeFiles) {
  RandomFamilies random(5);
  for (int c = 0; c < 8 && !HasFailure(); ++c) {
    std::vector<std::string> lines = random.well_formed(200 + random.pick(800));
    compare_lookups(lines, random.lookups(lines, 1000));
  }
}

Parents parents(std::string father, std::string father_xref, std::string mother, std::string mother_xref) {
  return {std::move(father), std::move(father_xref), std::move(mother), std::move(mother_xref)};
}

TEST(FamilyIndex, GivesFatherAndMotherWhateverTheirOrder) {
  FamilyIndex index(
      {"@F1@", "1 MOTH Mary /Lee/", "@I2@", "1 FATH John /Smith/", "@I1@", "@F2@", "1 MOTH Ann", "@I4@", "0 TRLR"});
  expect_same(index.lookup("@F1@"), parents("1 FATH John /Smith/", "@I1@", "1 MOTH Mary /Lee/", "@I2@"), "both");
  EXPECT_EQ(index.read_position(), 6u);  // the next family's line ended the entries
  expect_same(index.lookup("@F2@"), parents("", "", "1 MOTH Ann", "@I4@"), "only a wife");
  EXPECT_EQ(index.read_position(), 0u);  // "0 TRLR" reopened the file
}

TEST(FamilyIndex, AMissingFamilyGivesNothingAndTheNextLookUpStartsAtTheSecondLine) {
  FamilyIndex index({"@F1@", "1 FATH John", "@I1@", "0 TRLR"});
  expect_same(index.lookup("@F9@"), Parents{}, "missing");
  EXPECT_EQ(index.read_position(), 1u);
}

TEST(FamilyIndex, EntriesEndAtAnyOtherLineWhateverTheFamilyLetter) {
  // A husband-only family does not take the next family's wife.
  FamilyIndex index({"@X1@", "1 FATH John", "@I1@", "@X2@", "1 MOTH Mary", "@I2@", "0 TRLR"});
  expect_same(index.lookup("@X1@"), parents("1 FATH John", "@I1@", "", ""), "husband only");
  EXPECT_EQ(index.read_position(), 4u);  // the next family's line has been read
}

TEST(FamilyIndex, ReadsEveryEntryAndTheLastHusbandAndWifeStand) {
  FamilyIndex index({"@F1@", "1 FATH A", "@I1@", "1 FATH B", "@I2@", "1 MOTH C", "@I3@", "@F2@", "1 MOTH D", "@I4@",
                     "1 FATH E", "@I5@", "1 MOTH F", "@I6@", "0 TRLR"});
  expect_same(index.lookup("@F1@"), parents("1 FATH B", "@I2@", "1 MOTH C", "@I3@"), "two husbands");
  expect_same(index.lookup("@F2@"), parents("1 FATH E", "@I5@", "1 MOTH F", "@I6@"), "two wives");
}

TEST(FamilyIndex, ARepeatedFamilyLineIsFoundFromTheReadPositionOn) {
  FamilyIndex index({"@F1@", "1 FATH A", "@I1@", "1 MOTH C", "@I3@", "@F2@", "@F1@", "1 FATH B", "@I2@", "0 TRLR"});
  expect_same(index.lookup("@F1@"), parents("1 FATH A", "@I1@", "1 MOTH C", "@I3@"), "first copy");
  expect_same(index.lookup("@F1@"), parents("1 FATH B", "@I2@", "", ""), "second copy");
  expect_same(index.lookup("@F1@"), parents("1 FATH A", "@I1@", "1 MOTH C", "@I3@"), "round again");
}

TEST(FamilyIndex, AHitOnTheLastLineReadsTheEntriesFromTheFirstLine) {
  // The end of the file reopens it before the comparison.
  FamilyIndex index({"1 MOTH Mary", "@I2@", "@F1@"});
  expect_same(index.lookup("@F1@"), parents("", "", "1 MOTH Mary", "@I2@"), "after the reopening");
}

TEST(FamilyIndex, WithoutTheClosingTrailerTheEntriesEndAtTheLastLine) {
  FamilyIndex index({"@F1@", "1 FATH A", "@I1@", "1 MOTH B"});
  expect_same(index.lookup("@F1@"), parents("1 FATH A", "@I1@", "1 MOTH B", ""), "cut short");
  EXPECT_EQ(index.read_position(), 0u);
  FamilyIndex empty({});
  expect_same(empty.lookup("@F1@"), Parents{}, "empty");
}

// A crafted FAM.TMP whose lines end exactly where the index's first block
// of storage ends (64 KiB), the last family sought: reading on from its
// last line reads nothing beyond the storage (AddressSanitizer would tell),
// with the closing trailer and without it.
TEST(FamilyIndex, LinesEndingExactlyAtTheEndOfTheStorageAreReadWithinIt) {
  constexpr std::size_t kFirstBlockEnd = 64 * 1024;
  for (const bool trailer : {true, false}) {
    std::vector<std::string> tail = {"@F9@", "1 FATH Last /One/", "@I9@"};
    if (trailer) tail.push_back("0 TRLR");
    std::size_t used = 0;
    for (const std::string& line : tail) used += LineIndex::stored_bytes(line.size());
    std::vector<std::string> lines;
    auto filler = [&](std::size_t stored) {
      std::string line = "@X" + std::to_string(lines.size()) + "@";
      line.resize(stored - LineIndex::stored_bytes(0), 'f');
      used += LineIndex::stored_bytes(line.size());
      lines.push_back(std::move(line));
    };
    const std::size_t most = LineIndex::stored_bytes(LineIndex::kLongLine);
    while (kFirstBlockEnd - used > 2 * most) filler(most);
    const std::size_t two = kFirstBlockEnd - used;
    filler(two / 2);
    filler(two - two / 2);
    lines.insert(lines.end(), tail.begin(), tail.end());
    ASSERT_EQ(used, kFirstBlockEnd);
    FamilyIndex index(lines);
    expect_same(index.lookup("@F9@"), parents("1 FATH Last /One/", "@I9@", "", ""), trailer ? "trailer" : "none");
    EXPECT_EQ(index.read_position(), 0u);  // the end of the file reached, either way
    expect_same(index.lookup("@F9@"), parents("1 FATH Last /One/", "@I9@", "", ""), "again");
  }
}

}  // namespace
}  // namespace lum::testing
