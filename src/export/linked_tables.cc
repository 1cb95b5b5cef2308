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

// How far ahead of its turn a person being ordered for writing is fetched.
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
    items_[index] = {RecordRole::kMarriage, test_place, links_.add_marriage(family)};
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
    if (!people_[person].name.has_own_name()) {
      choice_.set_own(person, people_[person].name, name);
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
                                : father_part                 ? relatives.find("  M-", 2)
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
    p.last_claim = links_.claim(person, father, mother, p.last_claim);
  }
}

LinkedTables::Id LinkedTables::person_for_number(std::string_view number_field) {
  const std::uint64_t key = PeopleByNumber::key_of(number_field);
  if (key == PeopleByNumber::kBlank) return kNone;
  const Id next = static_cast<Id>(people_.size());
  const Id id = numbers_.find_or_add(key, next);
  if (id == next) new_person(key);
  return id;
}

void LinkedTables::prepare(const Record& record, const Record* previous, Step step) const {
  using namespace event_field;
  for (const Field field : {kPersonNumber, kFatherNumber, kMotherNumber}) {
    const std::uint64_t key = PeopleByNumber::key_of(record.get(field));
    if (key == PeopleByNumber::kBlank) continue;
    if (previous != nullptr && PeopleByNumber::key_of(previous->get(field)) == key) continue;
    if (step == Step::kFirst) {
      numbers_.prefetch(key);
      continue;
    }
    const Id id = numbers_.find(key);
    if (id == kNone) continue;  // a new person, made at the end of the table
    if (step == Step::kSecond) {
      prefetch_person(id);
    } else if (const char* text = choice_.best_text(people_[id].name)) {
      prefetch(text);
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
  if (family >= links_.family_count()) return;
  const Family& f = links_.family(family);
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
    if (const auto chosen = choice_.chosen(p, people_[p].name, people_[p].first_own != kNone)) {
      name_bytes += chosen->length;
    }
  }
  std::string names;
  names.reserve(name_bytes);
  std::vector<Id> new_of(people);
  individuals_.resize(people);
  for (Id n = 0; n < people; ++n) {
    if (n + kOrderAhead < people) prefetch_person(order[n + kOrderAhead]);
    if (n + kOrderAhead / 2 < people) {
      if (const char* text = choice_.best_text(people_[order[n + kOrderAhead / 2]].name)) prefetch(text);
    }
    const Id old = order[n];
    new_of[old] = n;
    const Person& p = people_[old];
    Individual& written = individuals_[n];
    written.key = p.key;
    written.first_own = p.first_own;
    written.sex = p.first_own != kNone ? p.own_sex : p.role_sex;
    if (const auto chosen = choice_.chosen(old, p.name, p.first_own != kNone)) {
      written.named = true;
      written.closed = chosen->closed;
      written.name_offset = names.size();
      written.name_length = chosen->length;
      names.append(choice_.text_of(*chosen));
    }
  }
  std::vector<Id>().swap(order);
  std::vector<Person>().swap(people_);
  numbers_.clear();
  choice_.clear();
  names_.swap(names);

  for (RecordItem& item : items_) {
    if (item.role == RecordRole::kPersonEvent) item.id = new_of[item.id];
  }
  links_.renumber(new_of);
}

void LinkedTables::finish() {
  order_for_writing();
  links_.place(individuals_.size());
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

std::optional<LinkedTables::NameText> LinkedTables::name(Id person) const {
  const Individual& i = individuals_[person];
  if (!i.named) return std::nullopt;
  return NameText{std::string_view(names_).substr(i.name_offset, i.name_length), i.closed};
}

}  // namespace lum
