#include "shell/screen_progress.h"

#include <charconv>

#include "platform/number_text.h"

namespace lum {
namespace {

// A live counter, in cyan over its previous text.
void show_count(Session& session, int row, std::int64_t count, std::string_view label, bool waiting_cursor) {
  Screen& screen = session.screen;
  screen.set_colour(Screen::kCyan);
  if (waiting_cursor) {
    screen.locate(row, 40, CursorStyle::kWaiting);
  } else {
    screen.locate(row, 40);
  }
  screen.print_number(count);
  screen.print(label);
  screen.set_colour(Screen::kYellow);
}

// What follows the count of written records; the same for every record.
std::string records_written_tail(std::int64_t expected) { return " of " + number_text(expected) + "  Records Written"; }

void show_records_written(Screen& screen, std::int64_t written, std::string_view tail) {
  screen.set_colour(Screen::kCyan);
  screen.locate(9, 40);
  screen.print_number(written);
  screen.print(tail);
  screen.set_colour(Screen::kYellow);
}

// The number text of a value (a blank or "-", then the digits) and one blank.
void append_shown_number(std::string& text, std::int64_t value) {
  char digits[24];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  if (value >= 0) text.push_back(' ');
  text.append(digits, result.ptr);
  text.push_back(' ');
}

}  // namespace

void show_records_written(Screen& screen, std::int64_t written, std::int64_t expected) {
  show_records_written(screen, written, records_written_tail(expected));
}

void ScreenProgress::name_index_started() { session_.print_at(7, 1, "Finding Individual Names"); }

void ScreenProgress::names_found(std::int64_t count) { show_count(session_, 7, count, " Names Found", true); }

void ScreenProgress::family_index_started() { session_.print_at(8, 1, "Finding Families"); }

void ScreenProgress::families_found(std::int64_t count) { show_count(session_, 8, count, " Families Found", false); }

void ScreenProgress::data_file_started(std::string_view data_file) {
  session_.screen.set_colour(Screen::kYellow);
  session_.print_at(9, 1, "Creating " + std::string(data_file) + " file");
}

void ScreenProgress::records_written(std::int64_t written, std::int64_t expected) {
  if (expected != tail_expected_) {
    tail_expected_ = expected;
    records_written_tail_ = records_written_tail(expected);
  }
  show_records_written(session_.screen, written, records_written_tail_);
}

void ScreenProgress::export_started(std::string_view data_file, std::string_view gedcom_file, std::int64_t) {
  session_.screen.locate(7, 1);
  session_.screen.print_line("Converting " + std::string(data_file) + " to " + std::string(gedcom_file));
  shown_progress_.clear();  // row 8 is drawn whole for the first record
}

// Each number as shown on the screen: its number text and one blank. The
// line is shown for every record, so it is formed in reused texts, and the
// characters that row 8 already shows from the record before are not put
// there again: the row and the cursor end up the same either way.
void ScreenProgress::records_converted(std::int64_t done, std::int64_t total) {
  progress_.clear();
  append_shown_number(progress_, done);
  progress_.append(" of ");
  append_shown_number(progress_, total);
  progress_.append(" records converted.");
  // Only the characters between the first and the last that differ from
  // the line shown before are put on the row.
  std::size_t first = 0;
  std::size_t end = progress_.size();
  if (progress_.size() == shown_progress_.size()) {
    while (first < end && progress_[first] == shown_progress_[first]) ++first;
    while (end > first && progress_[end - 1] == shown_progress_[end - 1]) --end;
  }
  Screen& screen = session_.screen;
  screen.set_colour(Screen::kCyan);
  screen.locate(8, 1 + static_cast<int>(first), CursorStyle::kWaiting);
  screen.print(std::string_view(progress_).substr(first, end - first));
  screen.line_end();
  screen.set_colour(Screen::kYellow);
  shown_progress_.swap(progress_);
}

}  // namespace lum
