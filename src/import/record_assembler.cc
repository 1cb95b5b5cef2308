#include "import/record_assembler.h"

#include "import/gedcom_text.h"

namespace lum {

void RecordAssembler::take(std::string_view line) {
  const bool individual = ends_with(line, "@ INDI");
  const bool family = ends_with(line, "@ FAM");
  if ((individual || family) && in_record_) close_record();
  if (individual) in_record_ = true;
  if (family) {
    in_record_ = true;
    store(line);
    // Families come in the order pass 2 wrote them to FAM.TMP.
    family_lookup(cut_between(line, 2, 4), true);
  }
  // Any other level-0 line closes the record, so that the lines of a
  // source, note or repository record are never collected into it.
  if (begins_with(line, "0 ") && !individual && !family && in_record_) close_record();
  // Also outside a record: the parent lines then go to the next one.
  if (begins_with_tag(line, "1 FAMC")) family_lookup(cut_after(line, 7));
  if (!in_record_) return;
  if (individual && !begins_with(line, "0 TRLR")) {
    sink_.store_individual(line);
  } else {
    store(line);
  }
}

void RecordAssembler::close_record() {
  sink_.close_record();
  in_record_ = false;
}

void RecordAssembler::family_lookup(std::string_view sought, bool in_file_order) {
  if (!in_file_order && children_ != nullptr) {
    families_.lookup(sought, parents_, *children_);
  } else {
    families_.lookup(sought, parents_, in_file_order);
  }
  sink_.parent_numbers_ahead(parents_.father_line, parents_.mother_line);
  if (begins_with(parents_.father_entry, "1 F")) {
    store(parents_.father_entry);
    store_reference("2 FNUM ", parents_.father_xref, parents_.father_line);
  }
  if (begins_with(parents_.mother_entry, "1 M")) {
    store(parents_.mother_entry);
    store_reference("2 MNUM ", parents_.mother_xref, parents_.mother_line);
  }
}

void RecordAssembler::store_reference(std::string_view tag, std::string_view xref, std::size_t family_index_line) {
  reference_.assign(tag);
  reference_.append(xref);
  sink_.store_parent_number(reference_, family_index_line);
}

}  // namespace lum
