#include "export/linked_tables.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/byte_words.h"

namespace lum {
namespace {

using Id = LinkedTables::Id;

// A person-event record with a blank number is a person of its own; its key
// can be no stored number's, whose six bytes fill the low 48 bits.
constexpr std::uint64_t kUnnumbered = std::uint64_t{1} << 63;

constexpr std::uint64_t kBlankNumber = 0x202020202020ull;

// A number field's six bytes.
std::uint64_t number_key(std::string_view field) {
  std::uint32_t low = 0;
  std::uint16_t high = 0;
  std::memcpy(&low, field.data(), 4);
  std::memcpy(&high, field.data() + 4, 2);
  return low | std::uint64_t{high} << 32;
}

// The value of a number of six digits, as the import writes them, or -1;
// the digits tested and added up all at once, a byte each.
int six_digit_value(std::uint64_t key) {
  constexpr std::uint64_t kHighHalves = 0xF0F0F0F0F0F0ull;
  constexpr std::uint64_t kZeros = 0x303030303030ull;
  constexpr std::uint64_t kSixes = 0x060606060606ull;
  // Every byte 0x30 to 0x39: its high half 3, and still 3 once 6 is added
  // to its low half.
  if ((key >> 48) != 0 || (key & kHighHalves) != kZeros || ((key + kSixes) & kHighHalves) != kZeros) return -1;
  const std::uint64_t digits = key - kZeros;  // the first digit in the lowest byte
  const std::uint64_t pairs = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FFull;
  return static_cast<int>((pairs & 0xFF) * 10000 + ((pairs >> 16) & 0xFF) * 100 + ((pairs >> 32) & 0xFF));
}

// How far ahead of its turn a claim's couple, or a person being ordered
// for writing, is fetched.
constexpr std::size_t kClaimsAhead = 16;
constexpr LinkedTables::Id kOrderAhead = 16;

}  // namespace

std::string_view right_trimmed(std::string_view text) {
  // Eight blanks at a time: padding is most of many fields.
  std::size_t end = text.size();
  for (; end >= 8; end -= 8) {
    if (load_word(text.data() + end - 8) != every_byte(' ')) break;
  }
  while (end > 0 && text[end - 1] == ' ') --end;
  return end == 0 ? std::string_view() : text.substr(0, end);
}

const ClassificationTest* classification_of(std::string_view event_type) {
  for (const ClassificationTest& test : kClassificationTests) {
    if (matches(test, event_type)) return &test;
  }
  return nullptr;
}

void to_linked_gedcom_name(std::string_view text, bool closed, std::string& out) {
  out.clear();
  const std::size_t comma = text.find(", ");
  if (comma == std::string_view::npos) {
    // No given part: a name that ends in the comma, or one whose field cut
    // it off before the comma and so is all surname.
    if (!text.empty() && text.back() == ',') text.remove_suffix(1);
    out.push_back('/');
    out.append(text);
    out.push_back('/');
    return;
  }
  const std::string_view surname = text.substr(0, comma);
  out.assign(text.substr(comma + 2));
  // The import keeps the blank before the first "/" with the given part.
  if (!closed) out.push_back(' ');
  // Without a surname the slashes would add nothing, unless the given part
  // ends in a blank, which a line's end would lose.
  if (surname.empty() && !out.empty() && out.back() != ' ') return;
  out.push_back('/');
  out.append(surname);
  out.push_back('/');
}

void LinkedTables::add(const Record& record) {
  using namespace event_field;
  const Id index = static_cast<Id>(items_.size());
  items_.emplace_back();
  next_own_.push_back(kNone);
  const ClassificationTest* test = classification_of(record.get(kEventType));
  if (test == nullptr && right_trimmed(record.get(kEventType)) != kPersonRecordType) return;
  const auto test_place =
      test != nullptr ? static_cast<std::uint8_t>(test - kClassificationTests.data()) : kPersonRecord;

  const std::string_view relatives = record.get(kRelatives);
  if (test != nullptr && test->writer == ExportWriter::kMarriage) {
    Family family;
    family.record = index;
    const std::string_view name = right_trimmed(record.get(kName));
    if (relatives.starts_with("S-")) {
      // The husband's record, the wife after "S-" and in FatherNumber.
      family.husband = person_for_number(record.get(kPersonNumber));
      family.wife = person_for_number(record.get(kFatherNumber));
      if (family.husband != kNone) {
        take_role(family.husband, 'M');
        offer_name(family.husband, name, false);
      }
      if (family.wife != kNone) {
        take_role(family.wife, 'F');
        offer_name(family.wife, right_trimmed(relatives.substr(2)), false);
      }
    } else {
      family.wife = person_for_number(record.get(kPersonNumber));
      if (family.wife != kNone) {
        take_role(family.wife, 'F');
        offer_name(family.wife, name, false);
      }
    }
    items_[index] = {RecordRole::kMarriage, test_place, static_cast<Id>(families_.size())};
    families_.push_back(family);
    ++marriage_families_;
    return;
  }

  Id person = person_for_number(record.get(kPersonNumber));
  if (person == kNone) person = new_person(kUnnumbered | ++unnumbered_people_);
  const Id father = person_for_number(record.get(kFatherNumber));
  const Id mother = person_for_number(record.get(kMotherNumber));
  items_[index] = {RecordRole::kPersonEvent, test_place, person};
  {
    Person& p = people_[person];
    if (p.first_own == kNone) {
      p.first_own = index;
    } else {
      next_own_[p.last_own] = index;
    }
    p.last_own = index;
    const char sex = record.get(kSex)[0];
    if (p.own_sex == 0 && sex != ' ') p.own_sex = sex;
  }
  const std::string_view name = right_trimmed(record.get(kName));
  if (!name.empty()) {
    if (people_[person].own_name_length == kNoOwnName) {
      set_own_name(person, name);
    } else {
      offer_name(person, name, false);
    }
  }
  if (father != kNone) take_role(father, 'M');
  if (mother != kNone) take_role(mother, 'F');

  // "F-<father>  M-<mother>": the two blanks before "M-" end the father's
  // name, whose own last blank is then known. A father's name of 46 bytes
  // leaves room for "  M" only: the field ends there, and names no mother.
  const bool father_part = relatives.starts_with("F-");
  const std::size_t mother_at = relatives.starts_with("  M-") ? 0
                                : father_part                ? relatives.find("  M-", 2)
                                                             : std::string_view::npos;
  const bool mother_cut_off = father_part && mother_at == std::string_view::npos && relatives.ends_with("  M");
  if (father != kNone && father_part) {
    if (mother_cut_off) {
      offer_name(father, relatives.substr(2, relatives.size() - 5), true);
    } else if (mother_at == std::string_view::npos) {
      offer_name(father, right_trimmed(relatives.substr(2)), false);
    } else {
      offer_name(father, relatives.substr(2, mother_at - 2), true);
    }
  }
  if (mother != kNone && mother_at != std::string_view::npos) {
    offer_name(mother, right_trimmed(relatives.substr(mother_at + 4)), false);
  }

  if (father != kNone || mother != kNone) {
    Person& p = people_[person];
    if (p.last_claim != kNone && claims_[p.last_claim].father == father && claims_[p.last_claim].mother == mother) {
      return;  // the same parents as its record before: a person's events in a row
    }
    p.last_claim = static_cast<Id>(claims_.size());
    claims_.push_back({person, father, mother});
  }
}

LinkedTables::Id LinkedTables::person_for_number(std::string_view number_field) {
  const std::uint64_t key = number_key(number_field);
  if (key == kBlankNumber) return kNone;
  if (const int value = six_digit_value(key); value >= 0) {
    if (by_digits_.empty()) by_digits_.assign(kSixDigitNumbers, kNone);
    if (by_digits_[value] == kNone) {
      const Id made = new_person(key);
      by_digits_[value] = made;
    }
    return by_digits_[value];
  }
  // A person's records follow one another, with the same parents: the
  // numbers just looked up are looked up again.
  for (const Recent& recent : recent_) {
    if (recent.key == key && recent.id != kNone) return recent.id;
  }
  Id id = known(key);
  if (id == kNone) {
    id = new_person(key);
    index_.add(key, id);
  }
  recent_[recent_next_] = {key, id};
  recent_next_ = (recent_next_ + 1) % recent_.size();
  return id;
}

LinkedTables::Id LinkedTables::known(std::uint64_t key) const {
  if (const int value = six_digit_value(key); value >= 0) {
    return by_digits_.empty() ? kNone : by_digits_[value];
  }
  return index_.find(key);
}

void LinkedTables::prepare(const Record& record, const Record* previous, Step step) const {
  using namespace event_field;
  for (const Field field : {kPersonNumber, kFatherNumber, kMotherNumber}) {
    const std::uint64_t key = number_key(record.get(field));
    if (key == kBlankNumber) continue;
    if (previous != nullptr && number_key(previous->get(field)) == key) continue;
    if (step == Step::kFirst) {
      if (const int value = six_digit_value(key); value >= 0) {
        if (!by_digits_.empty()) prefetch(&by_digits_[static_cast<std::size_t>(value)]);
      } else {
        index_.prefetch(key);
      }
      continue;
    }
    const Id id = known(key);
    if (id == kNone) continue;  // a new person, made at the end of the table
    if (step == Step::kSecond) {
      prefetch_person(id);
    } else if (const Person& p = people_[id]; p.has_candidate) {
      prefetch(names_.data() + p.best.offset);
    }
  }
}

void LinkedTables::prefetch_person(Id id) const {
  const Person& p = people_[id];
  prefetch(&p);
  prefetch(&p.role_sex);  // a person may straddle two cache lines
}

void LinkedTables::prepare_writing(std::size_t record) const {
  if (record < items_.size() && items_[record].role == RecordRole::kMarriage) prepare_family(items_[record].id);
}

void LinkedTables::prepare_family(Id family) const {
  if (family >= families_.size()) return;
  const Family& f = families_[family];
  if (f.husband != kNone) prefetch(&individuals_[f.husband]);
  if (f.wife != kNone) prefetch(&individuals_[f.wife]);
  for (const Id child : children(family)) prefetch(&individuals_[child]);
}

LinkedTables::Id LinkedTables::new_person(std::uint64_t key) {
  const Id id = static_cast<Id>(people_.size());
  Person person;
  person.key = key;
  people_.push_back(person);
  return id;
}

void LinkedTables::take_role(Id person, char sex) {
  if (people_[person].role_sex == 0) people_[person].role_sex = sex;
}

LinkedTables::Candidate LinkedTables::store(std::string_view text, bool closed) {
  Candidate c;
  c.offset = names_.size();
  c.length = static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), UINT8_MAX));
  c.closed = closed;
  names_.append(text.substr(0, c.length));
  return c;
}

bool LinkedTables::begins_with_own_name(const Person& p, std::string_view text) const {
  return text.size() >= p.own_name_length && text_of(p.best).substr(0, p.own_name_length) ==
                                                 text.substr(0, p.own_name_length);
}

// The texts kept for someone: none is the beginning of another, since the
// longer always wins. A text that one of them begins with adds nothing but,
// at the same length, that its end is known; one that continues some of
// them takes the place of the first and drops the rest.
void LinkedTables::merge_candidate(std::vector<Candidate>& set, const Candidate& c, const LinkedTables& tables) {
  const std::string_view text = tables.text_of(c);
  for (Candidate& kept : set) {
    const std::string_view kept_text = tables.text_of(kept);
    if (kept_text.starts_with(text)) {
      if (kept_text.size() == text.size() && c.closed) kept.closed = true;
      return;
    }
  }
  bool placed = false;
  std::size_t out = 0;
  for (std::size_t i = 0; i < set.size(); ++i) {
    if (text.starts_with(tables.text_of(set[i]))) {
      if (!placed) set[out++] = c;
      placed = true;
    } else {
      set[out++] = set[i];
    }
  }
  set.resize(out);
  if (!placed) set.push_back(c);
}

void LinkedTables::offer_name(Id person, std::string_view text, bool closed) {
  if (text.empty()) return;
  Person& p = people_[person];
  if (p.own_name_length != kNoOwnName && !begins_with_own_name(p, text)) return;
  if (!p.has_candidate) {
    p.best = store(text, closed);
    p.has_candidate = true;
    return;
  }
  const std::string_view best = text_of(p.best);
  if (!p.has_others) {
    // The usual case: the same name again, cut elsewhere.
    if (best.starts_with(text)) {
      if (best.size() == text.size() && closed) p.best.closed = true;
      return;
    }
    if (text.starts_with(best)) {
      p.best = store(text, closed);
      return;
    }
  }
  std::vector<Candidate> set{p.best};
  if (p.has_others) {
    auto& others = others_[person];
    set.insert(set.end(), others.begin(), others.end());
  }
  // Stored first: the merge compares stored texts. A text that adds
  // nothing costs its bytes once, in a case that hand-made files alone make.
  merge_candidate(set, store(text, closed), *this);
  p.best = set.front();
  if (set.size() > 1) {
    others_[person].assign(set.begin() + 1, set.end());
    p.has_others = true;
  } else if (p.has_others) {
    others_.erase(person);
    p.has_others = false;
  }
}

void LinkedTables::set_own_name(Id person, std::string_view text) {
  Person& p = people_[person];
  if (!p.has_others) {
    // The usual case: the name others gave it is its own, or a longer cut
    // of it, which stays; else its own replaces it.
    const std::string_view own_text = text.substr(0, std::min<std::size_t>(text.size(), UINT8_MAX));
    if (!p.has_candidate || !text_of(p.best).starts_with(own_text)) p.best = store(own_text, false);
    p.has_candidate = true;
    p.own_name_length = static_cast<std::uint8_t>(own_text.size());
    return;
  }
  std::vector<Candidate> set;
  const Candidate own = store(text, false);
  const std::string_view own_text = text_of(own);
  auto keep_if_continuing = [&](const Candidate& c) {
    if (text_of(c).starts_with(own_text)) merge_candidate(set, c, *this);
  };
  if (p.has_candidate) keep_if_continuing(p.best);
  if (p.has_others) {
    for (const Candidate& c : others_[person]) keep_if_continuing(c);
    others_.erase(person);
    p.has_others = false;
  }
  merge_candidate(set, own, *this);
  p.best = set.front();
  p.has_candidate = true;
  p.own_name_length = own.length;
  if (set.size() > 1) {
    others_[person].assign(set.begin() + 1, set.end());
    p.has_others = true;
  }
}

// The people renumbered in the order they are written (those with records
// of their own by their first, then the others by first appearance), each
// with only what writing needs and its chosen name, the names end to end in
// that order: the writing read then takes people and names one after
// another, not from anywhere in the tables. What only the first read
// needed is let go.
void LinkedTables::order_for_writing() {
  const Id people = static_cast<Id>(people_.size());
  std::vector<Id> order;  // new number -> old
  order.reserve(people);
  {
    std::vector<Id> owner(items_.size(), kNone);
    for (Id p = 0; p < people; ++p) {
      if (people_[p].first_own != kNone) owner[people_[p].first_own] = p;
    }
    for (const Id p : owner) {
      if (p != kNone) order.push_back(p);
    }
  }
  for (Id p = 0; p < people; ++p) {
    if (people_[p].first_own == kNone) order.push_back(p);
  }

  std::size_t name_bytes = 0;
  for (Id p = 0; p < people; ++p) {
    if (const auto chosen = chosen_name(p)) name_bytes += chosen->length;
  }
  std::string names;
  names.reserve(name_bytes);
  std::vector<Id> new_of(people);
  individuals_.resize(people);
  for (Id n = 0; n < people; ++n) {
    if (n + kOrderAhead < people) prefetch_person(order[n + kOrderAhead]);
    if (n + kOrderAhead / 2 < people) {
      if (const Person& ahead = people_[order[n + kOrderAhead / 2]]; ahead.has_candidate) {
        prefetch(names_.data() + ahead.best.offset);
      }
    }
    const Id old = order[n];
    new_of[old] = n;
    const Person& p = people_[old];
    Individual& written = individuals_[n];
    written.key = p.key;
    written.first_own = p.first_own;
    written.sex = p.first_own != kNone ? p.own_sex : p.role_sex;
    if (const auto chosen = chosen_name(old)) {
      written.named = true;
      written.closed = chosen->closed;
      written.name_offset = names.size();
      written.name_length = chosen->length;
      names.append(text_of(*chosen));
    }
  }
  std::vector<Id>().swap(order);
  std::vector<Person>().swap(people_);
  std::vector<Id>().swap(by_digits_);
  index_.clear();
  others_.clear();
  names_.swap(names);
  std::string().swap(names);

  for (RecordItem& item : items_) {
    if (item.role == RecordRole::kPersonEvent) item.id = new_of[item.id];
  }
  auto renumber = [&](Id& person) {
    if (person != kNone) person = new_of[person];
  };
  for (Family& family : families_) {
    renumber(family.husband);
    renumber(family.wife);
  }
  for (Claim& claim : claims_) {
    renumber(claim.child);
    renumber(claim.father);
    renumber(claim.mother);
  }
}

void LinkedTables::finish() {
  order_for_writing();

  // The first family of each couple, and of each lone husband or wife.
  IdTable couples;
  couples.reserve(marriage_families_);
  for (Id f = 0; f < marriage_families_; ++f) couples.add(pair_key(families_[f].husband, families_[f].wife), f);

  // Each child's families, in the order of the claims.
  std::vector<Link> links;
  links.reserve(claims_.size());
  IdTable made;
  for (std::size_t k = 0; k < claims_.size(); ++k) {
    if (k + kClaimsAhead < claims_.size()) {
      const Claim& ahead = claims_[k + kClaimsAhead];
      couples.prefetch(pair_key(ahead.father, ahead.mother));
    }
    const Claim& claim = claims_[k];
    if (const Id f = couples.find(pair_key(claim.father, claim.mother)); f != kNone) {
      links.push_back({f, claim.child});
      continue;
    }
    if (claim.father != kNone && claim.mother != kNone) {
      // A natural father's and an adoptive mother's one-parent families:
      // the import gives the child of both these two parents.
      const Id his = couples.find(pair_key(claim.father, kNone));
      const Id hers = couples.find(pair_key(kNone, claim.mother));
      if (his != kNone && hers != kNone) {
        links.push_back({his, claim.child});
        links.push_back({hers, claim.child});
        continue;
      }
    }
    const Id next = static_cast<Id>(families_.size());
    const Id f = made.add(pair_key(claim.father, claim.mother), next);
    if (f == next) families_.push_back({claim.father, claim.mother, kNone});
    links.push_back({f, claim.child});
  }
  std::vector<Claim>().swap(claims_);

  const std::size_t people = individuals_.size();
  const std::size_t families = families_.size();
  // By family, each family's in the order of the claims (a counting sort
  // keeps it), each child once, at its first appearance.
  children_.build(families, [&](auto add) {
    for (const Link& link : links) add(link.family, link.child);
  });
  std::vector<Link>().swap(links);
  children_.keep_first_of_each(people);

  // Each child's families, and each spouse's, in family order.
  child_of_.build(people, [&](auto add) {
    for (Id f = 0; f < families; ++f) {
      for (const Id child : children(f)) add(child, f);
    }
  });
  spouse_in_.build(people, [&](auto add) {
    for (Id f = 0; f < families; ++f) {
      const Family& family = families_[f];
      if (family.husband != kNone) add(family.husband, f);
      if (family.wife != kNone && family.wife != family.husband) add(family.wife, f);
    }
  });
}

LinkedTables::RecordItem LinkedTables::item(std::size_t record) const { return items_[record]; }

namespace {

// A number that cannot stand between the "@"s of a cross-reference.
bool breaks_a_pointer(std::string_view number) {
  return std::any_of(number.begin(), number.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte == ' ' || byte == '@' || byte < 0x20 || byte == 0x7F;
  });
}

}  // namespace

std::string_view LinkedTables::number_text(Id person, NumberText& room) const {
  const std::uint64_t key = individuals_[person].key;
  std::uint64_t n_number = 0;
  if ((key & kUnnumbered) != 0) {
    n_number = key & 0xFFFFFFFFu;
  } else {
    std::memcpy(room.data(), &key, 8);
    const std::string_view text = right_trimmed(std::string_view(room.data(), 6));
    if (!breaks_a_pointer(text)) return text;
    // An "N" number as a blank one gets, beyond those: one per person.
    n_number = std::uint64_t{unnumbered_people_} + 1 + person;
  }
  room[0] = 'N';
  const auto end = std::to_chars(room.data() + 1, room.data() + room.size(), n_number).ptr;
  return std::string_view(room.data(), static_cast<std::size_t>(end - room.data()));
}

std::optional<LinkedTables::Candidate> LinkedTables::chosen_name(Id person) const {
  const Person& p = people_[person];
  // Own records whose Names are all blank: it has no name.
  if (!p.has_candidate || (p.first_own != kNone && p.own_name_length == kNoOwnName)) return std::nullopt;
  Candidate chosen = p.best;
  if (p.has_others) {
    // The longest, a closed one before an open one, else the first.
    for (const Candidate& c : others_.at(person)) {
      if (c.length > chosen.length || (c.length == chosen.length && c.closed && !chosen.closed)) chosen = c;
    }
  }
  return chosen;
}

std::optional<LinkedTables::NameText> LinkedTables::name(Id person) const {
  const Individual& i = individuals_[person];
  if (!i.named) return std::nullopt;
  return NameText{std::string_view(names_).substr(i.name_offset, i.name_length), i.closed};
}

}  // namespace lum
