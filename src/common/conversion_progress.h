#pragma once

#include <cstdint>
#include <string_view>

// What a conversion tells whoever runs it while it runs, and the one
// question it asks: whether to stop. The menu draws these on its screens,
// the command line on one line of standard error; a conversion knows
// neither.

namespace lum {

class ConversionProgress {
 public:
  virtual ~ConversionProgress() = default;

  // Asked before every line or record: true stops the conversion, which
  // then cleans up as it does on Esc. Esc and the signals answer it. A
  // listener that can no longer tell anything may throw ProgramError
  // instead: the step then fails with it, as if a write had.
  virtual bool cancel_requested() = 0;

  // Import pass 1 (NAME.TMP is open) and its count of names.
  virtual void name_index_started() {}
  virtual void names_found(std::int64_t /*count*/) {}
  // Import pass 2 (FAM.TMP is open) and its count of families.
  virtual void family_index_started() {}
  virtual void families_found(std::int64_t /*count*/) {}
  // Import pass 3: the data file, under the name it was opened as, and the
  // event records written of those that pass 1 expected.
  virtual void data_file_started(std::string_view /*data_file*/) {}
  virtual void records_written(std::int64_t /*written*/, std::int64_t /*expected*/) {}
  // The export's record loop and its count of records converted.
  virtual void export_started(std::string_view /*data_file*/, std::string_view /*gedcom_file*/,
                              std::int64_t /*total*/) {}
  virtual void records_converted(std::int64_t /*done*/, std::int64_t /*total*/) {}
  // The linked export's two reads of the data file: read 1 builds its
  // tables, read 2 writes; `done` of `total` records.
  virtual void records_read(int /*read*/, std::int64_t /*done*/, std::int64_t /*total*/) {}
  // Something odd that does not stop the conversion, as one line.
  virtual void warning(std::string_view /*text*/) {}
};

}  // namespace lum
