#include "platform/screen.h"

#include <algorithm>
#include <charconv>

namespace lum {

namespace {

// Room for a blank or "-", 19 digits and one blank more.
using NumberBuffer = std::array<char, 24>;

// number_text() written into `out`, with no allocation: the progress rows
// print a number for every name, family and record of a conversion.
std::size_t format_number(long long value, NumberBuffer& out) {
  char* first = out.data();
  if (value >= 0) *first++ = ' ';
  return static_cast<std::size_t>(std::to_chars(first, out.data() + out.size(), value).ptr - out.data());
}

}  // namespace

Screen::Screen() { clear(); }

void Screen::clear() {
  for (Cell& c : cells_) c = Cell{' ', colour_};
  cursor_.row = 1;
  cursor_.column = 1;
  ++version_;
}

void Screen::locate(int row, int column) {
  cursor_.row = std::clamp(row, 1, kRows);
  cursor_.column = std::clamp(column, 1, kColumns);
  ++version_;
}

void Screen::locate(int row, int column, CursorStyle style) {
  locate(row, column);
  if (style == CursorStyle::kEntry) {
    set_cursor_shape(true, 15, 15);
  } else {
    set_cursor_shape(true, 15, 0);
  }
}

void Screen::set_cursor_shape(bool visible, int start_line, int stop_line) {
  cursor_.visible = visible;
  cursor_.start_line = start_line;
  cursor_.stop_line = stop_line;
  ++version_;
}

CursorStyle Screen::cursor_style() const {
  return cursor_.start_line > cursor_.stop_line ? CursorStyle::kWaiting : CursorStyle::kEntry;
}

void Screen::scroll_up() {
  std::copy(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kColumns, cells_.end(), Cell{' ', colour_});
}

void Screen::next_row() {
  cursor_.column = 1;
  if (cursor_.row == kRows) {
    scroll_up();
  } else {
    ++cursor_.row;
  }
}

// A row's worth at a time, so that the wrap is tested once per row, not per
// character: progress rows are printed for every record of a conversion.
void Screen::print(std::string_view text) {
  while (!text.empty()) {
    if (cursor_.column > kColumns) next_row();
    const std::size_t room = static_cast<std::size_t>(kColumns - cursor_.column + 1);
    const std::size_t n = std::min(room, text.size());
    Cell* cell = &cells_[index(cursor_.row, cursor_.column)];
    for (std::size_t i = 0; i < n; ++i) cell[i] = Cell{static_cast<std::uint8_t>(text[i]), colour_};
    cursor_.column += static_cast<int>(n);
    text.remove_prefix(n);
  }
  ++version_;
}

void Screen::line_end() {
  next_row();
  ++version_;
}

void Screen::print_line(std::string_view text) {
  print(text);
  line_end();
}

void Screen::print_number(long long value) {
  NumberBuffer text;
  std::size_t length = format_number(value, text);
  text[length++] = ' ';
  print(std::string_view(text.data(), length));
}

std::string Screen::text(int row, int column, int length) const {
  std::string out;
  for (int c = column; c < column + length && c <= kColumns; ++c) {
    out.push_back(static_cast<char>(cell(row, c).ch));
  }
  return out;
}

}  // namespace lum
