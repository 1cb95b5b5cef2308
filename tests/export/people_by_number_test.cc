#include "export/people_by_number.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace lum {
namespace {

using Id = PeopleByNumber::Id;

// Numbers of six digits (held by their value) and any other (hashed) each
// keep the person they were first given, however often and in whatever
// order they come back; a number is its six bytes, so "1" and "000001"
// are two people.
TEST(PeopleByNumber, EachNumberKeepsItsFirstPerson) {
  PeopleByNumber people;
  const std::vector<std::string> numbers = {"000001", "999999", "000000", "1     ", "A12   ",
                                            "00001 ", "N7    ", "12345X", "000002"};
  for (const std::string& number : numbers) {
    EXPECT_EQ(people.find(PeopleByNumber::key_of(number)), PeopleByNumber::kNone) << number;
  }
  for (Id round = 0; round < 3; ++round) {
    for (Id i = 0; i < numbers.size(); ++i) {
      const std::uint64_t key = PeopleByNumber::key_of(numbers[i]);
      EXPECT_EQ(people.find_or_add(key, round == 0 ? i : 100 + i), i) << numbers[i];
      EXPECT_EQ(people.find(key), i) << numbers[i];
      people.prefetch(key);
    }
  }
  EXPECT_EQ(PeopleByNumber::key_of("      "), PeopleByNumber::kBlank);
  people.clear();
  EXPECT_EQ(people.find(PeopleByNumber::key_of("000001")), PeopleByNumber::kNone);
  EXPECT_EQ(people.find(PeopleByNumber::key_of("A12   ")), PeopleByNumber::kNone);
}

// Many numbers that are no six digits, far more than the few just looked
// up that are tried first: each finds its own person.
TEST(PeopleByNumber, ManyHashedNumbersFindTheirPeople) {
  PeopleByNumber people;
  auto number = [](Id i) {
    std::string text(1, 'I');  // appended: GCC 12 -O3 misjudges "I" + std::string (-Wrestrict)
    text += std::to_string(i);
    text.resize(6, ' ');
    return text;
  };
  for (Id i = 0; i < 20000; ++i) ASSERT_EQ(people.find_or_add(PeopleByNumber::key_of(number(i)), i), i);
  for (Id i = 0; i < 20000; ++i) ASSERT_EQ(people.find(PeopleByNumber::key_of(number(i))), i);
}

}  // namespace
}  // namespace lum
