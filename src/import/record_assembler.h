#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "import/family_index.h"

namespace lum {

// Where the lines of a collected record go, one by one as they are stored,
// and the news that the record has closed.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  virtual void store(std::string_view line) = 0;
  // A GEDCOM line that opens an individual's record, other than the
  // trailer: pass 3 meets them in the order pass 2 did.
  virtual void store_individual(std::string_view line) { store(line); }
  // A "2 FNUM " or "2 MNUM " line made of the cross-reference that FAM.TMP's
  // line `family_index_line` holds.
  virtual void store_parent_number(std::string_view line, std::size_t /*family_index_line*/) { store(line); }
  // Such lines of these FAM.TMP lines are stored soon.
  virtual void parent_numbers_ahead(std::size_t /*father_line*/, std::size_t /*mother_line*/) {}
  virtual void close_record() = 0;
};

// The collecting of records from the GEDCOM lines of pass 3: which lines
// belong to a record, where a record ends, and the parent lines that FAM.TMP
// adds for every family header and for an individual's chosen "1 FAMC" line.
//
// A child of several families (birth and adoptive, say) takes both parents
// from one of them: the first of its FAMC lines whose family has a husband or
// a wife and that has no "2 PEDI" line under it or whose first one says
// "birth" (any case); else the first whose family has either. Every FAMC
// line is still looked up where it stands, so that FAM.TMP is read as the
// look-ups have always read it; the chosen family's parent lines are stored
// when the record closes. FAMC lines outside an individual's record add
// nothing.
class RecordAssembler {
 public:
  // `children`, where given, foresaw the look-ups of the "1 FAMC" lines.
  RecordAssembler(FamilyIndex& families, RecordSink& sink, LookupsAhead* children = nullptr)
      : families_(families), sink_(sink), children_(children) {}

  // One GEDCOM line, already trimmed.
  void take(std::string_view line);
  // What the last look-up in FAM.TMP found: whether the family has a
  // husband or a wife, and for a family's own line its parents.
  bool last_lookup_found() const { return last_found_; }
  const FamilyIndex::Parents& last_family_lookup() const { return slots_[parents_]; }

 private:
  void close_record();
  void store(std::string_view line) { sink_.store(line); }
  void family_lookup(std::string_view sought, bool in_file_order = false);
  void child_lookup(std::string_view sought);
  // The FAMC line whose PEDI lines were being read has ended.
  void settle_pending();
  void store_parents(const FamilyIndex::Parents& parents);
  void store_reference(std::string_view tag, std::string_view xref, std::size_t family_index_line);

  FamilyIndex& families_;
  RecordSink& sink_;
  LookupsAhead* children_;
  bool in_record_ = false;
  bool in_individual_ = false;
  // Reused from record to record, so that storing costs no allocation: the
  // last look-up, the FAMC line's family under way, the chosen one and the
  // first with parents, each in one of four slots; the slots' numbers are
  // swapped between them, not the parents' texts.
  std::array<FamilyIndex::Parents, 4> slots_;
  std::uint8_t parents_ = 0;
  std::uint8_t pending_ = 1;
  std::uint8_t chosen_ = 2;
  std::uint8_t fallback_ = 3;
  bool has_pending_ = false;
  bool pending_pedigree_read_ = false;  // its first "2 PEDI" line seen
  bool pending_by_birth_ = true;
  bool has_chosen_ = false;
  bool has_fallback_ = false;
  bool last_found_ = false;
  std::string reference_;
};

}  // namespace lum
