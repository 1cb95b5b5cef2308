#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "export/adjacency.h"

// The families of a data file and the children joined to them: a family
// per marriage record, and each child's claim on its parents placed once
// every marriage is known (in the couple's first family, else in the two
// one-parent families of its father and its mother, else in a family made
// for the pair).

namespace lum {

class FamilyLinks {
 public:
  using Id = std::uint32_t;
  static constexpr Id kNone = UINT32_MAX;

  struct Family {
    Id husband = kNone;
    Id wife = kNone;
    // Its marriage record's position among the event records (from 0), or
    // kNone for a family made for a child's parents.
    Id record = kNone;
  };

  // A marriage record's family; gives its number.
  Id add_marriage(const Family& family);
  // A child's claim on its parents (either kNone). `last` is the child's
  // last claim, or kNone: the same parents again (a person's events in a
  // row) add nothing. Gives the child's last claim.
  Id claim(Id child, Id father, Id mother, Id last);
  // The people numbered anew: `new_of[old]`.
  void renumber(const std::vector<Id>& new_of);
  // Once every record is added: the claims placed, and the lists by family
  // and by person made, for `people` people.
  void place(std::size_t people);

  // Families are numbered in the order they are written: marriage records'
  // in record order, then those made for children's parents.
  std::size_t family_count() const { return families_.size(); }
  std::size_t marriage_family_count() const { return marriage_families_; }
  const Family& family(Id id) const { return families_[id]; }
  // Once placed: a family's children, each once, by first appearance; a
  // person's families as a child and as a spouse, in family order.
  std::span<const Id> children(Id family) const { return children_.of(family); }
  std::span<const Id> child_of(Id person) const { return child_of_.of(person); }
  std::span<const Id> spouse_in(Id person) const { return spouse_in_.of(person); }
  std::size_t child_link_count() const { return children_.size(); }

 private:
  struct Claim {
    Id child;
    Id father;
    Id mother;
  };

  std::vector<Family> families_;
  std::size_t marriage_families_ = 0;
  std::vector<Claim> claims_;
  Adjacency children_;   // by family
  Adjacency child_of_;   // by person
  Adjacency spouse_in_;  // by person
};

}  // namespace lum
