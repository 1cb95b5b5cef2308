#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "datafile/record.h"
#include "export/adjacency.h"
#include "export/event_classification.h"
#include "export/id_table.h"

namespace lum {

// The people and families that a data file's records describe, built from
// one read of the records in their order: every record carries its person's
// number and its parents' or spouse's, which is all a family tree needs.
// What is held is in proportion to the people and families (numbers, record
// positions, one chosen name each), never to the records' text, so that the
// writing read can take everything else from the records themselves.
class LinkedTables {
 public:
  using Id = std::uint32_t;
  static constexpr Id kNone = UINT32_MAX;

  // The `test` of a PERSON record: a person's own record without an event.
  static constexpr std::uint8_t kPersonRecord = 0xFF;

  // What one record is to the export.
  enum class RecordRole : std::uint8_t { kSkipped, kPersonEvent, kMarriage };
  struct RecordItem {
    RecordRole role = RecordRole::kSkipped;
    std::uint8_t test = 0;  // the test its EventType passed, in kClassificationTests, or kPersonRecord
    Id id = kNone;          // the person of a person-event record, the family of a marriage record
  };

  // A text that names someone, without the blanks that pad its field.
  // Closed: its end is known (a father's name ended by the blanks before
  // "M-"), so a last blank it has is its own; open: it ran to its field's end.
  struct NameText {
    std::string_view text;
    bool closed = false;
  };

  struct Family {
    Id husband = kNone;
    Id wife = kNone;
    // Its marriage record's position among the event records (from 0), or
    // kNone for a family made for a child's parents.
    Id record = kNone;
  };

  // The next event record, in the file's order, with CR, LF and NUL already
  // blanks. A record that no prefix test classifies is skipped, but for a
  // PERSON record, a person's own record like a person-event record.
  void add(const Record& record);
  // Fetching ahead. In a file of random order the people a record names
  // are anywhere in the tables, and each lookup waits for memory; begun some
  // records before their turn, in steps (the slots of the numbers, then the
  // people in them, then the texts that name them), the fetches overlap and
  // arrive in time. None of this changes what the tables give.
  enum class Step : std::uint8_t { kFirst, kSecond, kThird };
  // For adding this record: each step some records after the one before.
  // `previous` is the record before it, or null: the people both name are
  // fetched for once.
  void prepare(const Record& record, const Record* previous, Step step) const;
  // For writing what the record at `record` begins, or family `family`.
  // (Once the tables are finished, people are written in their order.)
  void prepare_writing(std::size_t record) const;
  void prepare_family(Id family) const;

  // Once every record is added: the people numbered in the order they are
  // written, the children placed in their families. What follows is for
  // the finished tables.
  void finish();

  std::size_t record_count() const { return items_.size(); }
  RecordItem item(std::size_t record) const;
  // The person's own records (its person-event records) after this one, in
  // order: kNone after the last.
  Id next_own_record(Id record) const { return next_own_[record]; }

  std::size_t person_count() const { return individuals_.size(); }
  // As the cross-reference writes it: the field's text as stored, or "N<k>"
  // for the k-th person-event record with a blank number, and an "N" number
  // beyond those for a number that cannot stand in a cross-reference (a
  // blank, "@", a control character in it); formed in `room`.
  using NumberText = std::array<char, 16>;
  std::string_view number_text(Id person, NumberText& room) const;
  // The first own record, kNone for a person only named by others' records.
  Id first_own_record(Id person) const { return individuals_[person].first_own; }
  std::optional<NameText> name(Id person) const;
  // The first non-blank Sex of its own records; M or F by its first role
  // when it has none; 0 for no SEX line.
  char sex(Id person) const { return individuals_[person].sex; }
  // Each family it is a child of and each it is a spouse in, in family order.
  std::span<const Id> child_of(Id person) const { return child_of_.of(person); }
  std::span<const Id> spouse_in(Id person) const { return spouse_in_.of(person); }

  // Families are numbered in the order they are written: marriage records'
  // in record order, then those made for children's parents.
  std::size_t family_count() const { return families_.size(); }
  std::size_t marriage_family_count() const { return marriage_families_; }
  const Family& family(Id id) const { return families_[id]; }
  // Its children, each once, by first appearance.
  std::span<const Id> children(Id family) const { return children_.of(family); }
  std::size_t child_link_count() const { return children_.size(); }

 private:
  struct Candidate {
    std::uint64_t offset = 0;  // in names_
    std::uint8_t length = 0;
    bool closed = false;
  };
  static constexpr std::uint8_t kNoOwnName = 0xFF;

  struct Person {
    std::uint64_t key = 0;
    Id first_own = kNone;
    Id last_own = kNone;
    Id last_claim = kNone;  // its last entry in claims_, to pass over repeats
    Candidate best;
    bool has_candidate = false;
    bool has_others = false;  // more candidates in others_
    // The length of its first non-blank own Name, once seen; every text
    // that names it must begin with that name, so it is best's prefix.
    std::uint8_t own_name_length = kNoOwnName;
    char own_sex = 0;
    char role_sex = 0;
  };

  // A person as the finished tables keep it.
  struct Individual {
    std::uint64_t key = 0;
    std::uint64_t name_offset = 0;  // in names_
    Id first_own = kNone;
    std::uint8_t name_length = 0;
    bool named = false;
    bool closed = false;
    char sex = 0;
  };

  // A person-event record names its person's parents: the child's family
  // is found once every marriage is known.
  struct Claim {
    Id child;
    Id father;
    Id mother;
  };
  struct Link {
    Id family;
    Id child;
  };

  void order_for_writing();
  std::optional<Candidate> chosen_name(Id person) const;
  Id person_for_number(std::string_view number_field);
  // The person of a number already seen, else kNone.
  Id known(std::uint64_t key) const;
  void prefetch_person(Id id) const;
  Id new_person(std::uint64_t key);
  void take_role(Id person, char sex);
  void offer_name(Id person, std::string_view text, bool closed);
  void set_own_name(Id person, std::string_view text);
  std::string_view text_of(const Candidate& c) const { return std::string_view(names_).substr(c.offset, c.length); }
  bool begins_with_own_name(const Person& p, std::string_view text) const;
  Candidate store(std::string_view text, bool closed);
  static void merge_candidate(std::vector<Candidate>& set, const Candidate& c, const LinkedTables& tables);
  std::uint64_t pair_key(Id husband, Id wife) const { return (std::uint64_t{husband} << 32) | wife; }

  std::vector<RecordItem> items_;
  std::vector<Id> next_own_;
  std::vector<Person> people_;           // while records are added
  std::vector<Individual> individuals_;  // once finished, in the order written
  std::vector<Family> families_;
  std::size_t marriage_families_ = 0;
  std::uint32_t unnumbered_people_ = 0;

  // A number of six digits, as the import writes them, -> person: one
  // fetch from a million ids (4 MB, taken at the first such number), a
  // quarter of the room of a hash of a million numbers, and no probing.
  static constexpr std::size_t kSixDigitNumbers = 1'000'000;
  std::vector<Id> by_digits_;
  // Any other number -> person, by open addressing.
  IdTable index_;
  struct Recent {
    std::uint64_t key = 0;
    Id id = kNone;
  };
  std::array<Recent, 4> recent_{};
  std::size_t recent_next_ = 0;

  // The chosen names and their candidates, end to end.
  std::string names_;
  // The rare person named by texts that do not continue one another, while
  // its own name is not known yet (hand-made files).
  std::unordered_map<Id, std::vector<Candidate>> others_;

  std::vector<Claim> claims_;
  Adjacency children_;   // by family
  Adjacency child_of_;   // by person
  Adjacency spouse_in_;  // by person
};

// "<given>/<surname>/" of a "Surname, Given" text, so that the import's
// reordering gives the text back: the given part as it stands when the text
// is closed, with the blank its padding took when it is open.
void to_linked_gedcom_name(std::string_view text, bool closed, std::string& out);

// The text without the blanks on its right.
std::string_view right_trimmed(std::string_view text);

// The classification test that a record's EventType passes, or null.
const ClassificationTest* classification_of(std::string_view event_type);

}  // namespace lum
