#pragma once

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
// adds for every family header and every "1 FAMC" line.
class RecordAssembler {
 public:
  // `children`, where given, foresaw the look-ups of the "1 FAMC" lines.
  RecordAssembler(FamilyIndex& families, RecordSink& sink, LookupsAhead* children = nullptr)
      : families_(families), sink_(sink), children_(children) {}

  // One GEDCOM line, already trimmed.
  void take(std::string_view line);
  // What the last look-up in FAM.TMP found.
  const FamilyIndex::Parents& last_lookup() const { return parents_; }


 private:
  void close_record();
  void store(std::string_view line) { sink_.store(line); }
  void family_lookup(std::string_view sought, bool in_file_order = false);
  void store_reference(std::string_view tag, std::string_view xref, std::size_t family_index_line);

  FamilyIndex& families_;
  RecordSink& sink_;
  LookupsAhead* children_;
  bool in_record_ = false;
  // Reused from record to record, so that storing costs no allocation.
  FamilyIndex::Parents parents_;
  std::string reference_;
};

}  // namespace lum
