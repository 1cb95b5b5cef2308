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
#include "export/event_classification.h"
#include "export/family_links.h"
#include "export/name_choice.h"
#include "export/people_by_number.h"
#include "platform/open_table.h"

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

  using Family = FamilyLinks::Family;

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
  std::span<const Id> child_of(Id person) const { return links_.child_of(person); }
  std::span<const Id> spouse_in(Id person) const { return links_.spouse_in(person); }

  // Families are numbered in the order they are written: marriage records'
  // in record order, then those made for children's parents.
  std::size_t family_count() const { return links_.family_count(); }
  std::size_t marriage_family_count() const { return links_.marriage_family_count(); }
  const Family& family(Id id) const { return links_.family(id); }
  // Its children, each once, by first appearance.
  std::span<const Id> children(Id family) const { return links_.children(family); }
  std::size_t child_link_count() const { return links_.child_link_count(); }

 private:
  struct Person {
    std::uint64_t key = 0;
    Id first_own = kNone;
    Id last_own = kNone;
    Id last_claim = kNone;  // its last claim on its parents, to pass over repeats
    NameChoice::State name;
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

  void order_for_writing();
  Id person_for_number(std::string_view number_field);
  void prefetch_person(Id id) const;
  Id new_person(std::uint64_t key);
  void take_role(Id person, char sex);
  void offer_name(Id person, std::string_view text, bool closed) {
    choice_.offer(person, people_[person].name, text, closed);
  }

  std::vector<RecordItem> items_;
  std::vector<Id> next_own_;
  std::vector<Person> people_;           // while records are added
  std::vector<Individual> individuals_;  // once finished, in the order written
  FamilyLinks links_;
  std::uint32_t unnumbered_people_ = 0;

  // Every number -> person.
  PeopleByNumber numbers_;

  // The texts that name each person, and the one chosen.
  NameChoice choice_;
  // Once finished: the chosen names end to end, in the order written.
  std::string names_;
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
