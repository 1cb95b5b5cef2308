#include "import/record_assembler.h"

#include <utility>

#include "import/gedcom_text.h"

namespace lum {
namespace {

bool has_parents(const FamilyIndex::Parents& parents) {
  return begins_with(parents.father_entry, "1 F") || begins_with(parents.mother_entry, "1 M");
}

// "birth" in any case.
bool says_birth(std::string_view value) {
  constexpr std::string_view kBirth = "birth";
  if (value.size() != kBirth.size()) return false;
  for (std::size_t i = 0; i < kBirth.size(); ++i) {
    const char c = value[i] >= 'A' && value[i] <= 'Z' ? static_cast<char>(value[i] - 'A' + 'a') : value[i];
    if (c != kBirth[i]) return false;
  }
  return true;
}

}  // namespace

void RecordAssembler::take(std::string_view line) {
  // Only a line ending "I" or "M" can be a record's header.
  const char last = line.empty() ? '\0' : line.back();
  const bool individual = last == 'I' && ends_with(line, "@ INDI");
  const bool family = last == 'M' && ends_with(line, "@ FAM");
  // Most lines: of level 2, no header, no FAMC line's PEDI awaited.
  if (!individual && !family && !has_pending_ && line.size() >= 2 && line[0] == '2' && line[1] == ' ') {
    if (in_record_) store(line);
    return;
  }
  if ((individual || family) && in_record_) close_record();
  // A level-1 line ends the PEDI lines of the FAMC line before it.
  if (has_pending_ && begins_with(line, "1 ")) settle_pending();
  if (individual) {
    in_record_ = true;
    in_individual_ = true;
  }
  if (family) {
    in_record_ = true;
    store(line);
    // Families come in the order pass 2 wrote them to FAM.TMP.
    family_lookup(cut_between(line, 2, 4), true);
  }
  // Any other level-0 line closes the record, so that the lines of a
  // source, note or repository record are never collected into it.
  if (begins_with(line, "0 ") && !individual && !family && in_record_) close_record();
  if (begins_with_tag(line, "1 FAMC")) child_lookup(cut_after(line, 7));
  if (has_pending_ && !pending_pedigree_read_ && begins_with_tag(line, "2 PEDI")) {
    pending_pedigree_read_ = true;
    pending_by_birth_ = says_birth(cut_after(line, 7));
  }
  if (!in_record_) return;
  if (individual && !begins_with(line, "0 TRLR")) {
    sink_.store_individual(line);
  } else {
    store(line);
  }
}

void RecordAssembler::close_record() {
  if (in_individual_) {
    if (has_pending_) settle_pending();
    if (has_chosen_) {
      store_parents(slots_[chosen_]);
    } else if (has_fallback_) {
      store_parents(slots_[fallback_]);
    }
    has_chosen_ = has_fallback_ = false;
  }
  sink_.close_record();
  in_record_ = false;
  in_individual_ = false;
}

void RecordAssembler::family_lookup(std::string_view sought, bool in_file_order) {
  FamilyIndex::Parents& parents = slots_[parents_];
  families_.lookup(sought, parents, in_file_order);
  last_found_ = has_parents(parents);
  sink_.parent_numbers_ahead(parents.father_line, parents.mother_line);
  store_parents(parents);
}

// Looked up where it stands, whatever comes of it.
void RecordAssembler::child_lookup(std::string_view sought) {
  if (children_ != nullptr) {
    families_.lookup(sought, slots_[parents_], *children_);
  } else {
    families_.lookup(sought, slots_[parents_]);
  }
  const FamilyIndex::Parents& parents = slots_[parents_];
  last_found_ = has_parents(parents);
  if (!in_individual_ || has_chosen_ || !last_found_) return;
  sink_.parent_numbers_ahead(parents.father_line, parents.mother_line);
  std::swap(pending_, parents_);
  has_pending_ = true;
  pending_pedigree_read_ = false;
  pending_by_birth_ = true;
}

void RecordAssembler::settle_pending() {
  has_pending_ = false;
  if (has_chosen_) return;
  if (pending_by_birth_) {
    std::swap(chosen_, pending_);
    has_chosen_ = true;
  } else if (!has_fallback_) {
    std::swap(fallback_, pending_);
    has_fallback_ = true;
  }
}

void RecordAssembler::store_parents(const FamilyIndex::Parents& parents) {
  if (begins_with(parents.father_entry, "1 F")) {
    store(parents.father_entry);
    store_reference("2 FNUM ", parents.father_xref, parents.father_line);
  }
  if (begins_with(parents.mother_entry, "1 M")) {
    store(parents.mother_entry);
    store_reference("2 MNUM ", parents.mother_xref, parents.mother_line);
  }
}

void RecordAssembler::store_reference(std::string_view tag, std::string_view xref, std::size_t family_index_line) {
  reference_.assign(tag);
  reference_.append(xref);
  sink_.store_parent_number(reference_, family_index_line);
}

}  // namespace lum
