#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/conversion_progress.h"
#include "platform/screen.h"
#include "shell/session.h"

namespace lum {

// A conversion's progress on the screens: the passes' rows and live
// counters in cyan, the export's "records converted" row; Esc and the
// signals stop it.
class ScreenProgress : public ConversionProgress {
 public:
  explicit ScreenProgress(Session& session) : session_(session) {}

  bool cancel_requested() override { return session_.esc_pressed(); }
  void name_index_started() override;
  void names_found(std::int64_t count) override;
  void family_index_started() override;
  void families_found(std::int64_t count) override;
  void data_file_started(std::string_view data_file) override;
  void records_written(std::int64_t written, std::int64_t expected) override;
  void export_started(std::string_view data_file, std::string_view gedcom_file, std::int64_t total) override;
  void records_converted(std::int64_t done, std::int64_t total) override;

 private:
  Session& session_;
  // The records-written row's text after the count, formed once for its
  // expected count: it is shown after every event record.
  std::int64_t tail_expected_ = -1;
  std::string records_written_tail_;
  // The export's row 8 as formed now and as shown for the record before.
  std::string progress_;
  std::string shown_progress_;
};

// Import pass 3's row 9 from column 40, in cyan; yellow again afterwards.
void show_records_written(Screen& screen, std::int64_t written, std::int64_t expected);

}  // namespace lum
