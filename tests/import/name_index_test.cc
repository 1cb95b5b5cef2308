#include "import/name_index.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace lum::testing {
namespace {

// NAME.TMP read the slow way, line by line from where the previous look-up
// stopped, reopened at its end, giving up on the pass counter's third round.
// The indexed look-up must match it in result and read position.
class ReadingNameLookup {
 public:
  explicit ReadingNameLookup(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  NameIndex::Found lookup(const std::string& sought) {
    NameIndex::Found result;
    if (lines_.empty()) return result;  // an empty index finds nothing
    bool searching = true;
    int pass = 1;
    while (searching) {
      if (at_end()) {
        position_ = 0;
        ++pass;
      }
      if (pass == 3) searching = false;
      const std::string& line = lines_[position_++];
      if (line == sought) {
        result.found = true;
        // An individual without a NAME line gets an empty name, and the
        // line after it stays unread.
        if (!at_end() && lines_[position_].compare(0, 6, "1 NAME") == 0) {
          const std::string& name_line = lines_[position_++];
          result.name = name_line.size() > 7 ? std::string_view(name_line).substr(7) : std::string_view();
        }
        searching = false;
      }
    }
    return result;
  }

  std::size_t position() const { return position_; }

 private:
  bool at_end() const { return position_ == lines_.size(); }

  std::vector<std::string> lines_;
  std::size_t position_ = 0;
};

// Lines from a small pool, so that repeats, missing references, lines equal
// to names and individuals without names all come up often.
const std::vector<std::string> kPool = {
    "@I1@",      "@I2@",   "@I3@",    "@I4@",
    "@I5@",      "@I10@",  "",        "1 NAME Ann /Lee/",
    "1 NAME Bo", "1 NAME", "1 NAMEX", "1 NAME Ann /Lee/ ",
    "@I1@ ",
};

// The same with lines longer than LineIndex::kLongLine, which the index keeps
// in its scratch file: references and names of one length that differ in a
// byte, early or late, and one a byte longer.
const std::string kPad(LineIndex::kLongLine, '-');
const std::vector<std::string> kLongPool = {
    "@I1" + kPad + "@",
    "@I2" + kPad + "@",
    "@I3@",
    "@I1" + kPad + "-@",
    "@I5@",
    "@I2" + kPad + "@ ",
    "",
    "1 NAME Ann " + kPad + "/Lee/",
    "1 NAME Bo",
    "1 NAME " + kPad,
    "1 NAMEX" + kPad,
    "1 NAME Ann " + kPad + "/Lea/",
    "@I1@ ",
};

std::string pick(std::mt19937& random, std::size_t limit, const std::vector<std::string>& pool = kPool) {
  return pool[std::uniform_int_distribution<std::size_t>(0, limit - 1)(random)];
}

TEST(NameIndex, FindsWhatReadingTheFileFindsAndStopsWhereItStops) {
  for (const auto* pool : {&kPool, &kLongPool}) {
    std::mt19937 random(20240611);
    for (int file = 0; file < 4000; ++file) {
      std::size_t length = std::uniform_int_distribution<std::size_t>(0, file % 4 == 0 ? 3 : 40)(random);
      std::vector<std::string> lines;
      // Mostly the usual shape: a reference, then its name line(s).
      while (lines.size() < length) {
        lines.push_back(pick(random, 7, *pool));
        int names = std::uniform_int_distribution<int>(0, 3)(random);
        for (int n = 0; n < names && lines.size() < length; ++n) lines.push_back(pick(random, pool->size(), *pool));
      }
      NameIndex indexed;
      for (const std::string& line : lines) indexed.add_line(line);
      ReadingNameLookup reading(lines);

      int lookups = std::uniform_int_distribution<int>(0, 60)(random);
      for (int n = 0; n < lookups; ++n) {
        std::string sought = n % 7 == 6 ? "@I99@" : pick(random, pool->size(), *pool);
        NameIndex::Found expected = reading.lookup(sought);
        NameIndex::Found got = indexed.lookup(sought);
        ASSERT_EQ(got.found, expected.found) << "file " << file << " look-up " << n << " of " << sought;
        ASSERT_EQ(got.name, expected.name) << "file " << file << " look-up " << n << " of " << sought;
        ASSERT_EQ(indexed.read_position(), reading.position()) << "file " << file << " look-up " << n;
      }
    }
  }
}

TEST(NameIndex, TakesTheOccurrenceAtOrAfterTheReadPositionElseTheFirst) {
  NameIndex index;
  for (const char* line : {"@I1@", "1 NAME First", "@I2@", "1 NAME Two", "@I1@", "1 NAME Second"}) {
    index.add_line(line);
  }
  EXPECT_EQ(index.lookup("@I2@").name, "Two");
  EXPECT_EQ(index.lookup("@I1@").name, "Second");  // the one after @I2@
  EXPECT_EQ(index.read_position(), 6u);
  EXPECT_EQ(index.lookup("@I1@").name, "First");  // around from the start
  EXPECT_FALSE(index.lookup("@I7@").found);
  EXPECT_EQ(index.read_position(), 1u);  // after the first line, read once more
}

// Far more text than the index's first block, and one name longer than it:
// every line keeps its text as its storage grows.
TEST(NameIndex, KeepsEveryLineAcrossTheGrowthOfItsStorage) {
  NameIndex index;
  const std::string long_name = std::string(200 * 1024, 'x') + " /Long/";
  for (int n = 0; n < 30000; ++n) {
    index.add_line("@I" + std::to_string(n) + "@");
    index.add_line("1 NAME " + (n == 777 ? long_name : "Given" + std::to_string(n) + " /Surname/"));
  }
  for (int n : {0, 1, 777, 12345, 29999}) {
    NameIndex::Found found = index.lookup("@I" + std::to_string(n) + "@");
    ASSERT_TRUE(found.found) << n;
    EXPECT_EQ(found.name, n == 777 ? long_name : "Given" + std::to_string(n) + " /Surname/") << n;
  }
}

}  // namespace
}  // namespace lum::testing
