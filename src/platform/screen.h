#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/number_text.h"

namespace lum {

enum class CursorStyle {
  kEntry,    // underline, start and stop scan line 15
  kWaiting,  // start 15, stop 0: shows nothing
};

// The 25 x 80 colour text screen the program draws on. It is the truth that
// tests read and that the terminal adapter copies to the real terminal.
class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr std::uint8_t kYellow = 14;
  static constexpr std::uint8_t kCyan = 3;

  struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t colour = 7;
  };

  struct Cursor {
    int row = 1;
    int column = 1;  // kColumns + 1 while a full row waits for its wrap
    bool visible = true;
    int start_line = 15;
    int stop_line = 15;
  };

  Screen();

  void clear();
  void set_colour(std::uint8_t colour) { colour_ = colour; }
  std::uint8_t colour() const { return colour_; }

  void locate(int row, int column);
  void locate(int row, int column, CursorStyle style);
  void set_cursor_shape(bool visible, int start_line, int stop_line);

  void print(std::string_view text);       // no line end
  void print_line(std::string_view text);  // followed by a line end
  void line_end();
  void print_number(long long value);  // number text and one blank

  int cursor_row() const { return cursor_.row; }
  int cursor_column() const { return cursor_.column > kColumns ? 1 : cursor_.column; }
  const Cursor& cursor() const { return cursor_; }
  CursorStyle cursor_style() const;

  void beep() {
    ++bells_;
    ++version_;
  }
  long long bells() const { return bells_; }

  const Cell& cell(int row, int column) const { return cells_[index(row, column)]; }
  std::string text(int row, int column, int length) const;
  std::string row_text(int row) const { return text(row, 1, kColumns); }

  // Grows with every change, so a display can tell whether to redraw.
  std::uint64_t version() const { return version_; }

 private:
  static std::size_t index(int row, int column) {
    return static_cast<std::size_t>((row - 1) * kColumns + (column - 1));
  }
  void next_row();
  void scroll_up();

  std::array<Cell, kRows * kColumns> cells_{};
  Cursor cursor_;
  std::uint8_t colour_ = 7;
  long long bells_ = 0;
  std::uint64_t version_ = 0;
};

}  // namespace lum
