#include "export/family_links.h"

#include "platform/open_table.h"

namespace lum {
namespace {

// How far ahead of its turn a claim's couple is fetched.
constexpr std::size_t kClaimsAhead = 16;

std::uint64_t pair_key(FamilyLinks::Id husband, FamilyLinks::Id wife) { return (std::uint64_t{husband} << 32) | wife; }

}  // namespace

FamilyLinks::Id FamilyLinks::add_marriage(const Family& family) {
  const Id id = static_cast<Id>(families_.size());
  families_.push_back(family);
  ++marriage_families_;
  return id;
}

FamilyLinks::Id FamilyLinks::claim(Id child, Id father, Id mother, Id last) {
  if (last != kNone && claims_[last].father == father && claims_[last].mother == mother) return last;
  claims_.push_back({child, father, mother});
  return static_cast<Id>(claims_.size() - 1);
}

void FamilyLinks::renumber(const std::vector<Id>& new_of) {
  auto renumbered = [&](Id& person) {
    if (person != kNone) person = new_of[person];
  };
  for (Family& family : families_) {
    renumbered(family.husband);
    renumbered(family.wife);
  }
  for (Claim& claim : claims_) {
    renumbered(claim.child);
    renumbered(claim.father);
    renumbered(claim.mother);
  }
}

void FamilyLinks::place(std::size_t people) {
  // The first family of each couple, and of each lone husband or wife.
  IdTable couples;
  couples.reserve(marriage_families_);
  for (Id f = 0; f < marriage_families_; ++f) couples.add(pair_key(families_[f].husband, families_[f].wife), f);

  // Each child's families, in the order of the claims.
  struct Link {
    Id family;
    Id child;
  };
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

}  // namespace lum
