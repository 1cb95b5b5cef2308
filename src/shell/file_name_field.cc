#include "shell/file_name_field.h"

#include "shell/operation.h"

namespace lum {

std::string file_name_field(Session& session) {
  Screen& screen = session.screen;
  std::string name;
  constexpr int kNone = -1;  // the key was refused
  int current = kNone;
  const int start_row = screen.cursor_row();
  const int start_column = screen.cursor_column();
  // Characters typed since the last "\" or ":". Adjusted by fixed amounts
  // per key and never recomputed from the name: after a Backspace over a
  // separator the count goes on from where it was.
  long long component_length = 0;

  do {
    current = session.wait_key();
    if (component_length < 0) component_length = 0;
    if (current == '\\' || current == ':') {
      component_length = 0;
    } else {
      component_length += 1;
    }
    if (current == key::kBackspace && screen.cursor_row() == start_row && screen.cursor_column() == start_column) {
      screen.beep();
      current = kNone;
      component_length -= 1;
    }
    if (current == key::kEsc) return_to_menu();
    if (current == '/') {
      screen.beep();
      current = kNone;
      component_length -= 1;
    }
    if (current == '.') {
      screen.beep();
      show_no_extensions(session);
      current = kNone;
      component_length -= 1;
    }
    if (current == key::kBackspace) {
      screen.locate(start_row, start_column);
      screen.print_line(std::string(name.size(), ' '));
      current = kNone;
      if (!name.empty()) name.pop_back();
      component_length -= 2;
    }
    if (current != key::kEnter && component_length == 9) {
      screen.beep();
      current = kNone;
      component_length -= 1;
    }
    if (current != kNone && current != key::kEnter) name.push_back(static_cast<char>(current));
    screen.locate(start_row, start_column, CursorStyle::kEntry);
    screen.print(name);
  } while (current != key::kEnter);
  return name;
}

void show_no_extensions(Session& session) {
  Screen& screen = session.screen;
  screen.locate(7, 7, CursorStyle::kEntry);
  screen.print_line("File names should not include extensions such as '.dat' or '.ged'.");
  screen.locate(8, 27, CursorStyle::kWaiting);
  screen.print("Press any key to continue");
  session.wait_for_key();
  screen.locate(7, 7, CursorStyle::kEntry);
  screen.print_line(std::string(70, ' '));
  screen.locate(8, 27);
  screen.print_line(std::string(40, ' '));
}

}  // namespace lum
