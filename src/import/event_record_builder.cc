#include "import/event_record_builder.h"

namespace lum {

// Placeholder: the line scan and the writers are still to come.
void EventRecordBuilder::scan_line(std::string_view) {}
void EventRecordBuilder::write_records() {}

}  // namespace lum
