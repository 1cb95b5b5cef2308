#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/conversion_progress.h"

namespace lum::testing {

// A conversion's listener for tests: writes down what it is told, one text
// per call, and asks the job to stop at a chosen poll (counted from 1).
class ProgressRecorder : public ConversionProgress {
 public:
  explicit ProgressRecorder(long long cancel_at_poll = 0) : cancel_at_(cancel_at_poll) {}

  bool cancel_requested() override { return ++polls_ == cancel_at_; }
  void name_index_started() override { events.push_back("names"); }
  void names_found(std::int64_t count) override { last_names = count; }
  void family_index_started() override { events.push_back("families"); }
  void families_found(std::int64_t count) override { last_families = count; }
  void data_file_started(std::string_view data_file) override {
    events.push_back("data file " + std::string(data_file));
  }
  void records_written(std::int64_t written, std::int64_t expected) override {
    written_.push_back(written);
    last_expected = expected;
  }
  void export_started(std::string_view data_file, std::string_view gedcom_file, std::int64_t total) override {
    events.push_back("export " + std::string(data_file) + " " + std::string(gedcom_file) + " " + std::to_string(total));
  }
  void records_converted(std::int64_t done, std::int64_t) override { written_.push_back(done); }
  void warning(std::string_view text) override { warnings.emplace_back(text); }

  long long polls() const { return polls_; }
  // The records counts told, in order.
  const std::vector<std::int64_t>& counts() const { return written_; }

  std::vector<std::string> events;
  std::vector<std::string> warnings;
  std::int64_t last_names = 0;
  std::int64_t last_families = 0;
  std::int64_t last_expected = 0;

 private:
  long long cancel_at_;
  long long polls_ = 0;
  std::vector<std::int64_t> written_;
};

}  // namespace lum::testing
