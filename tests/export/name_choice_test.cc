#include "export/name_choice.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace lum {
namespace {

// One step of what the records say of a person: a text that names it (open
// or closed), or its own Name.
struct Said {
  std::string text;
  bool closed = false;
  bool own = false;
};

struct Case {
  const char* what;
  std::vector<Said> said;
  bool has_own_records;
  std::string chosen;  // "-" for none
  bool closed = false;
};

TEST(NameChoice, ChoosesTheLongestCutOfTheOneName) {
  for (const Case& c : {
           Case{"a longer cut continues a shorter",
                {{"Smith, Jo"}, {"Smith, John"}, {"Smith, J"}},
                false,
                "Smith, John"},
           Case{"the same length closed tells where it ends",
                {{"Smith, John"}, {"Smith, John", true}},
                false,
                "Smith, John",
                true},
           Case{"its own name bars texts that do not begin with it",
                {{"Smith, John", false, true}, {"Brown, Mary"}, {"Smith, John Henry"}},
                true,
                "Smith, John Henry"},
           Case{"an own name shorter than another's cut keeps the cut",
                {{"Smith, Johnathan"}, {"Smith, John", false, true}},
                true,
                "Smith, Johnathan"},
           Case{"texts that do not continue each other: the longest, then the first",
                {{"Smith, John"}, {"Smith, Jack"}, {"Smythe, J"}},
                false,
                "Smith, John"},
           Case{"a closed one before an open one of its length",
                {{"Smith, John"}, {"Smith, Jack", true}},
                false,
                "Smith, Jack",
                true},
           Case{"its own name, once seen, keeps only the texts that begin with it",
                {{"Smith, John"}, {"Smith, Jackson"}, {"Smith, Ja", false, true}},
                true,
                "Smith, Jackson"},
           Case{"own records with blank Names only: no name", {{"Smith, John"}}, true, "-"},
           Case{"named by nobody: no name", {}, false, "-"},
       }) {
    NameChoice choice;
    NameChoice::State state;
    NameChoice::State other;  // a second person's texts stay apart
    choice.offer(1, other, "Doe, Jane", false);
    for (const Said& s : c.said) {
      if (s.own) {
        choice.set_own(0, state, s.text);
      } else {
        choice.offer(0, state, s.text, s.closed);
      }
    }
    const auto chosen = choice.chosen(0, state, c.has_own_records);
    EXPECT_EQ(chosen ? std::string(choice.text_of(*chosen)) : "-", c.chosen) << c.what;
    if (chosen) {
      EXPECT_EQ(chosen->closed, c.closed) << c.what;
    }
    EXPECT_EQ(choice.text_of(*choice.chosen(1, other, false)), "Doe, Jane") << c.what;
  }
}

}  // namespace
}  // namespace lum
