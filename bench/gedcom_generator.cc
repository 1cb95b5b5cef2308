#include "gedcom_generator.h"

#include <array>
#include <numeric>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace lum::bench {
namespace {

// splitmix64: small, fast and the same everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    // The sum wraps modulo 2^64. As the step is odd, the state takes every 64-bit value once
    // before it repeats, whatever the seed.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. bound-1
  std::uint64_t below(std::uint64_t bound) { return bound == 0 ? 0 : next() % bound; }
  // True for p of the 100 values 0 to 99, so 0 never passes and 100 always does. Every call uses
  // up one number of the stream, even when the answer is certain; adding or removing a call
  // changes all that the record draws afterwards.
  bool percent(unsigned p) { return below(100) < p; }
  template <std::size_t n>
  std::string_view pick(const std::array<std::string_view, n>& items) {
    return items[below(n)];
  }

 private:
  std::uint64_t state_;
};

constexpr std::array<std::string_view, 24> kMaleNames = {
    "John",   "William", "James",  "George", "Thomas",  "Henry",  "Charles",   "Joseph",
    "Robert", "Edward",  "Samuel", "Walter", "Richard", "Arthur", "Frederick", "Albert",
    "Peter",  "Hugh",    "Isaac",  "Daniel", "Matthew", "Owen",   "Silas",     "Ezra"};
constexpr std::array<std::string_view, 24> kFemaleNames = {
    "Mary",    "Elizabeth", "Sarah",   "Ann",       "Margaret", "Jane",   "Emma",  "Alice",
    "Ellen",   "Martha",    "Hannah",  "Catherine", "Eliza",    "Susan",  "Agnes", "Frances",
    "Harriet", "Louisa",    "Rebecca", "Clara",     "Edith",    "Esther", "Ruth",  "Lydia"};
constexpr std::array<std::string_view, 32> kSurnames = {
    "Smith",    "Jones",   "Taylor",   "Brown",    "Williams", "Wilson",  "Johnson",    "Davies",
    "Robinson", "Wright",  "Thompson", "Evans",    "Walker",   "White",   "Roberts",    "Green",
    "Hall",     "Wood",    "Jackson",  "Clarke",   "Harrison", "Lewis",   "Morgan",     "Turner",
    "Hughes",   "Edwards", "Baker",    "Fletcher", "Marsh",    "Ashdown", "Pennington", "Oakley"};
constexpr std::array<std::string_view, 16> kTowns = {
    "Ashford",   "Bramley", "Carlow",   "Dunmore",   "Elmstead",  "Fairhaven", "Glenrock", "Harrow",
    "Ivybridge", "Kelso",   "Langford", "Millbrook", "Northwick", "Oxley",     "Penrith",  "Redcliff"};
constexpr std::array<std::string_view, 8> kCounties = {"Kent", "Essex", "Devon", "Yorkshire",
                                                       "Cork", "Fife",  "Ohio",  "Ontario"};
constexpr std::array<std::string_view, 6> kCountries = {"England", "Ireland", "Scotland", "Wales", "USA", "Canada"};
constexpr std::array<std::string_view, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr std::array<std::string_view, 8> kOccupations = {"Farmer", "Labourer", "Blacksmith", "Weaver",
                                                          "Miner",  "Clerk",    "Carpenter",  "Servant"};
constexpr std::array<std::string_view, 8> kNoteWords = {"emigrated", "family",   "records", "parish",
                                                        "letter",    "mentions", "brother", "inherited"};

// Buffers the text and writes it in large blocks.
class Writer {
 public:
  Writer(std::FILE* out, std::string line_end) : out_(out), line_end_(std::move(line_end)) {
    // The room above kBlock lets the line that fills the block run past it without a reallocation,
    // as long as it is not longer than that room.
    buffer_.reserve(kBlock + 4096);
  }
  ~Writer() { flush(); }

  Writer& operator<<(std::string_view text) {
    buffer_.append(text);
    return *this;
  }
  Writer& operator<<(std::uint64_t number) {
    buffer_.append(std::to_string(number));
    return *this;
  }
  // The size is checked here and not in operator<<, so a block ends at a line end and the buffer
  // can exceed kBlock by the rest of one line. Text added without end_line is not counted as a
  // line.
  void end_line() {
    buffer_.append(line_end_);
    ++lines_;
    if (buffer_.size() >= kBlock) flush();
  }
  void flush() {
    if (buffer_.empty()) return;
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size()) {
      throw std::runtime_error("cannot write the GEDCOM file");
    }
    // Moves the buffered bytes into the total just before the buffer is emptied, so bytes() gives
    // the same sum before and after a flush.
    bytes_ += buffer_.size();
    buffer_.clear();
  }
  std::uint64_t lines() const { return lines_; }
  std::uint64_t bytes() const { return bytes_ + buffer_.size(); }

 private:
  static constexpr std::size_t kBlock = 1 << 20;
  std::FILE* out_;
  std::string line_end_;
  std::string buffer_;
  std::uint64_t lines_ = 0;
  std::uint64_t bytes_ = 0;
};

// Marks an individual without parents. Family numbers start at 0, so 0 cannot serve for this.
constexpr std::uint64_t kNone = ~0ull;

// Who belongs to which family, decided before any record is written so that
// every record can be written on its own in any order. Family f has the
// husband 2f and the wife 2f+1 (numbered from 0); a child has parents of
// lower numbers.
struct Families {
  std::uint64_t count = 0;
  std::vector<std::uint64_t> parents_of;   // per individual: its FAMC family or kNone
  // Holds count + 1 offsets: family f owns the children from first_child[f] up to, but not
  // including, first_child[f + 1], and the last entry is the number of all children.
  std::vector<std::uint64_t> first_child;  // per family: offset into children
  std::vector<std::uint64_t> children;     // individuals grouped by family
  std::vector<std::uint8_t> missing;       // per family: 1 no husband, 2 no wife
};

// Draws the parents first and counts the children per family, then groups the children with a
// counting sort, and last draws the missing partners. All draws come from one stream in this
// order, so a change in an early step alters the later ones.
Families plan_families(std::uint64_t individuals, std::uint64_t seed) {
  Families f;
  // Two families for five individuals: 1000 give 400 families, whose couples are the individuals 0
  // to 799. The other 200 have no family of their own but can still be children.
  f.count = individuals * 2 / 5;
  f.parents_of.assign(individuals, kNone);
  Random random(seed ^ 0xF00DF00Dull);
  std::vector<std::uint64_t> per_family(f.count + 1, 0);
  for (std::uint64_t i = 2; i < individuals; ++i) {
    if (!random.percent(85)) continue;
    // Keeps both parents below the child, so nobody can be their own ancestor. For i = 7 the limit
    // is 3, which allows the families 0 to 2 with the individuals 0 to 5.
    std::uint64_t limit = std::min(f.count, i / 2);
    if (limit == 0) continue;
    f.parents_of[i] = random.below(limit);
    ++per_family[f.parents_of[i]];
  }
  f.first_child.assign(f.count + 1, 0);
  // Running sums turn counts into offsets: families with 2, 0 and 3 children get 0, 2, 2, 5.
  for (std::uint64_t k = 0; k < f.count; ++k) f.first_child[k + 1] = f.first_child[k] + per_family[k];
  f.children.assign(f.first_child[f.count], 0);
  // The next free slot of each family. The closing total is left out, as it belongs to no family.
  std::vector<std::uint64_t> filled(f.first_child.begin(), f.first_child.end() - 1);
  for (std::uint64_t i = 0; i < individuals; ++i) {
    if (f.parents_of[i] != kNone) f.children[filled[f.parents_of[i]]++] = i;
  }
  f.missing.assign(f.count, 0);
  for (std::uint64_t k = 0; k < f.count; ++k) {
    std::uint64_t r = random.below(100);
    // Of the values 0 to 99, 0 to 2 drop the husband and 3 to 5 the wife, so a family never lacks
    // both. The individual's own record is still written; only the links between the two are left
    // out.
    f.missing[k] = r < 3 ? 1 : (r < 6 ? 2 : 0);
  }
  return f;
}

class Generator {
 public:
  Generator(const GeneratorOptions& options, std::FILE* out)
      : options_(options),
        out_(out, std::string(options.line_end)),
        families_(plan_families(options.individuals, options.seed)),
        sources_(options.individuals / 50 + 1) {}

  GeneratedFile run() {
    write_header();
    for (std::uint64_t id : record_order()) write_record(id);
    line("0 TRLR");
    // Brings out the last partial block while a write error can still reach the caller as an
    // exception.
    out_.flush();
    GeneratedFile result;
    result.bytes = out_.bytes();
    result.lines = out_.lines();
    result.individuals = options_.individuals;
    result.families = families_.count;
    result.sources = sources_;
    result.event_lines = event_lines_;
    return result;
  }

 private:
  // Record ids: individuals, then families, then sources.
  std::vector<std::uint64_t> record_order() const {
    std::vector<std::uint64_t> order(options_.individuals + families_.count + sources_);
    std::iota(order.begin(), order.end(), 0);
    if (options_.random_order) {
      Random random(options_.seed ^ 0x5EED5EEDull);
      // A Fisher-Yates shuffle: the last place of the shrinking front part is swapped with a place
      // drawn from that part, itself included, so every id stays in the list exactly once.
      for (std::uint64_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[random.below(i)]);
    }
    return order;
  }

  // Splits the common id range into three. With 1000 individuals and 400 families, id 999 is the
  // last individual, 1000 is family 0, 1399 is family 399 and 1400 is source 0.
  void write_record(std::uint64_t id) {
    if (id < options_.individuals) return write_individual(id);
    id -= options_.individuals;
    if (id < families_.count) return write_family(id);
    write_source(id - families_.count);
  }

  void line(std::string_view text) {
    out_ << text;
    out_.end_line();
  }

  // The submitter and the repository stand here and not among the shuffled records, so @U1@ and
  // @R1@ exist in every file, whatever the order.
  void write_header() {
    line("0 HEAD");
    line("1 SOUR LUMGEDGEN");
    line("2 NAME Synthetic GEDCOM generator");
    line("1 GEDC");
    line("2 VERS 5.5.1");
    line("2 FORM LINEAGE-LINKED");
    line("1 CHAR ASCII");
    line("1 SUBM @U1@");
    line("0 @U1@ SUBM");
    line("1 NAME Benchmark Submitter");
    line("0 @R1@ REPO");
    line("1 NAME County Record Office");
  }

  void date(Random& random) {
    std::uint64_t year = 1700 + random.below(300);
    std::uint64_t kind = random.below(20);
    out_ << "2 DATE ";
    if (kind == 0) {
      out_ << "ABT " << year;
    } else if (kind == 1) {
      out_ << "BET " << year << " AND " << (year + 2);
    } else if (kind == 2) {
      out_ << year;
    } else {
      // Days stop at 28, which every month has. C++17 evaluates the operands of << from left to
      // right, so the day is drawn before the month and the text does not depend on the compiler.
      out_ << (1 + random.below(28)) << " " << random.pick(kMonths) << " " << year;
    }
    out_.end_line();
  }

  void place(Random& random) {
    out_ << "2 PLAC " << random.pick(kTowns) << ", " << random.pick(kCounties) << ", " << random.pick(kCountries);
    out_.end_line();
  }

  void citation(Random& random, std::string_view level) {
    out_ << level << " SOUR @S" << (1 + random.below(sources_)) << "@";
    out_.end_line();
    // The page must be one level below its SOUR line. Levels other than "1" are taken as "2".
    out_ << (level == "1" ? "2" : "3") << " PAGE Page " << (1 + random.below(400));
    out_.end_line();
  }

  // When the event is left out, it uses one number of the stream and counts nothing. The tag must
  // carry its level, as in "1 BIRT", because the lines below it are written at level 2.
  void event(Random& random, std::string_view tag, unsigned percent) {
    if (!random.percent(percent)) return;
    line(tag);
    ++event_lines_;
    if (random.percent(92)) date(random);
    if (random.percent(85)) place(random);
    if (random.percent(40)) citation(random, "2");
  }

  void note(Random& random) {
    // The first line may have no words at all; up to three continuation lines follow with one to
    // ten words each.
    out_ << "1 NOTE";
    for (std::uint64_t w = random.below(8); w > 0; --w) out_ << " " << random.pick(kNoteWords);
    out_.end_line();
    for (std::uint64_t c = random.below(4); c > 0; --c) {
      out_ << "2 CONT";
      for (std::uint64_t w = 1 + random.below(10); w > 0; --w) out_ << " " << random.pick(kNoteWords);
      out_.end_line();
    }
  }

  // A husband's number is even and a wife's odd, so the sex of anyone in a couple follows from the
  // number. The draw happens just for those beyond the couples.
  bool is_male(std::uint64_t i, Random& random) const {
    std::uint64_t spouse_in = i / 2;
    if (spouse_in < families_.count) return i % 2 == 0;
    return random.percent(50);
  }

  void write_individual(std::uint64_t i) {
    // Neighbouring individuals start from states that differ by 1, which the mixing in next()
    // spreads apart. Families and sources continue the same numbering, so no two records of a file
    // share a start.
    Random random(options_.seed * 0x100000001B3ull + i);
    bool male = is_male(i, random);
    out_ << "0 @I" << (i + 1) << "@ INDI";
    out_.end_line();
    out_ << "1 NAME " << (male ? random.pick(kMaleNames) : random.pick(kFemaleNames));
    if (random.percent(30)) out_ << " " << (male ? random.pick(kMaleNames) : random.pick(kFemaleNames));
    out_ << " /" << random.pick(kSurnames) << "/";
    out_.end_line();
    if (random.percent(98)) line(male ? "1 SEX M" : "1 SEX F");
    event(random, "1 BIRT", 90);
    event(random, "1 CHR", 40);
    event(random, "1 DEAT", 60);
    event(random, "1 BURI", 40);
    if (random.percent(30)) {
      out_ << "1 OCCU " << random.pick(kOccupations);
      out_.end_line();
    }
    if (random.percent(30)) note(random);
    // Must agree with write_family, which leaves out the HUSB or WIFE line by the same mark.
    // Individual 7 is odd and so the wife of family 3: @I8@ here points to @F4@, whose WIFE line
    // names @I8@.
    if (i / 2 < families_.count && families_.missing[i / 2] != (i % 2 == 0 ? 1 : 2)) {
      out_ << "1 FAMS @F" << (i / 2 + 1) << "@";
      out_.end_line();
    }
    if (families_.parents_of[i] != kNone) {
      out_ << "1 FAMC @F" << (families_.parents_of[i] + 1) << "@";
      out_.end_line();
    }
    if (random.percent(50)) citation(random, "1");
    // The zero test comes first because it guards the division. Counting from 1 makes the long
    // records @I200@, @I400@ and so on for a value of 200.
    if (options_.long_record_every != 0 && (i + 1) % options_.long_record_every == 0) {
      // Sixty citations, then a burial: an event far down a long record.
      for (int c = 0; c < 60; ++c) citation(random, "1");
      line("1 BURI");
      // Counted by hand, as this burial does not pass through event() and is never left out by
      // chance.
      ++event_lines_;
      date(random);
      place(random);
    }
  }

  void write_family(std::uint64_t f) {
    Random random(options_.seed * 0x100000001B3ull + options_.individuals + f);
    // The family header itself is the event line, so it counts whether or not a MARR line follows.
    ++event_lines_;
    out_ << "0 @F" << (f + 1) << "@ FAM";
    out_.end_line();
    if (families_.missing[f] != 1) {
      out_ << "1 HUSB @I" << (2 * f + 1) << "@";
      out_.end_line();
    }
    if (families_.missing[f] != 2) {
      out_ << "1 WIFE @I" << (2 * f + 2) << "@";
      out_.end_line();
    }
    if (random.percent(80)) {
      line("1 MARR");
      if (random.percent(90)) date(random);
      if (random.percent(80)) place(random);
    }
    // A family without children has two equal offsets, and the loop writes nothing.
    for (std::uint64_t c = families_.first_child[f]; c < families_.first_child[f + 1]; ++c) {
      out_ << "1 CHIL @I" << (families_.children[c] + 1) << "@";
      out_.end_line();
    }
    if (random.percent(20)) citation(random, "1");
  }

  void write_source(std::uint64_t s) {
    Random random(options_.seed * 0x100000001B3ull + options_.individuals + families_.count + s);
    out_ << "0 @S" << (s + 1) << "@ SOUR";
    out_.end_line();
    out_ << "1 TITL Parish register of " << random.pick(kTowns);
    out_.end_line();
    out_ << "1 AUTH " << random.pick(kSurnames) << " Society";
    out_.end_line();
    line("1 REPO @R1@");
    if (random.percent(50)) note(random);
  }

  const GeneratorOptions& options_;
  Writer out_;
  Families families_;
  std::uint64_t sources_;
  std::uint64_t event_lines_ = 0;
};

}  // namespace

GeneratedFile generate_gedcom(const GeneratorOptions& options, std::FILE* out) { return Generator(options, out).run(); }

GeneratedFile generate_long_lines_gedcom(std::uint64_t count, std::size_t length, std::FILE* out,
                                         std::uint64_t& long_lines) {
  // The paddings below are unsigned subtractions that would wrap if head and tail were longer than
  // the line. The longest pair, a NAME line with two 20-digit numbers, takes 63 bytes.
  if (length < 64) throw std::invalid_argument("long lines of fewer than 64 bytes");
  Writer w(out, "\r\n");
  long_lines = 0;
  // Padded to `length` with the line's head and tail around the padding;
  // the number comes first, so that the texts differ early.
  auto long_line = [&](std::string_view head, std::string_view tail) {
    const std::string text = std::string(head) + std::string(length - head.size() - tail.size(), 'x');
    w << text << tail;
    w.end_line();
    ++long_lines;
  };
  auto reference = [](char kind, std::uint64_t n) { return "@" + std::string(1, kind) + std::to_string(n); };
  // The same cross-reference in full wherever it stands: in its record's
  // line and in each line that points to it.
  auto full_reference = [&](char kind, std::uint64_t n, std::size_t room) {
    std::string head = reference(kind, n);
    return head + std::string(room - head.size() - 1, '-') + "@";
  };
  w << "0 HEAD";
  w.end_line();
  w << "1 CHAR ASCII";
  w.end_line();
  GeneratedFile file;
  // Each unit: two individuals, their family and two notes, 12 long lines
  // (the first 11: its second individual is nobody's child).
  const std::uint64_t units = (count + 12) / 12;
  for (std::uint64_t u = 1; u <= units; ++u) {
    for (std::uint64_t i = 2 * u - 1; i <= 2 * u; ++i) {
      // "0 " before the reference, " INDI" after it. Husband and wife have
      // one number (@I1…@, @P1…@), so that the individuals are numbered in
      // order by their whole cross-references.
      const char kind = i % 2 == 1 ? 'I' : 'P';
      // The room of length - 7 fits both forms: "0 " and " INDI" add 7 bytes around the reference,
      // and "1 NOTE " adds 7 before it.
      w << "0 " << full_reference(kind, u, length - 7) << " INDI";
      w.end_line();
      ++long_lines;
      long_line("1 NAME Given" + std::to_string(i) + " ", " /Surname" + std::to_string(i) + "/");
      w << "1 SEX " << (i % 2 == 1 ? "M" : "F");
      w.end_line();
      w << "1 BIRT";
      w.end_line();
      w << "2 DATE " << (1800 + i % 200);
      w.end_line();
      w << "1 NOTE " << full_reference('N', i, length - 7);
      w.end_line();
      ++long_lines;
      // The wife of this unit is the child of the family before it, so the first unit has no such
      // line. This is what makes it one long line shorter.
      if (i % 2 == 0 && u > 1) {
        w << "1 FAMC " << full_reference('F', u - 1, length - 7);
        w.end_line();
        ++long_lines;
      }
      ++file.individuals;
      ++file.event_lines;
    }
    w << "0 " << full_reference('F', u, length - 7) << " FAM";
    w.end_line();
    w << "1 HUSB " << full_reference('I', u, length - 7);
    w.end_line();
    w << "1 WIFE " << full_reference('P', u, length - 7);
    w.end_line();
    long_lines += 3;
    ++file.families;
    ++file.event_lines;
  }
  // The notes follow after all units, so every NOTE pointer above refers forward to a record not
  // yet read. Numbering them like the individuals gives each individual its own note.
  for (std::uint64_t i = 1; i <= 2 * units; ++i) {
    w << "0 " << full_reference('N', i, length - 7) << " NOTE";
    w.end_line();
    ++long_lines;
    w << "1 CONT Note of individual " << i;
    w.end_line();
  }
  w << "0 TRLR";
  w.end_line();
  w.flush();
  file.bytes = w.bytes();
  file.lines = w.lines();
  return file;
}

}  // namespace lum::bench
