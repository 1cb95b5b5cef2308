/*
 * Draws one page of fixed text at set rows, waits for a key, then puts cursor and colour back
 * before leaving by exception.
 */
#include "shell/product_information.h"

#include "common/build_settings.h"
#include "shell/operation.h"

namespace lum {

void show_product_information(Session& session) {
  Screen& screen = session.screen;
  screen.clear();
  session.print_line_at(1, 30, "Product Information");
  screen.line_end();
  for (std::string_view line : settings::kProductBody) screen.print_line(line);
  screen.line_end();
  session.print_line_at(14, 22, "Send any comments or suggestions to:");
  session.print_line_at(16, 31, settings::kContactLines[0]);
  session.print_line_at(17, 32, settings::kContactLines[1]);
  session.print_line_at(18, 30, settings::kContactLines[2]);
  session.print_at(19, 33, settings::kContactLines[3]);
  screen.set_colour(Screen::kCyan);
  screen.locate(21, 22, CursorStyle::kWaiting);
  screen.print("Press any key to return to Main Menu");
  session.wait_for_key();
  screen.locate(1, 1, CursorStyle::kEntry);
  screen.set_colour(Screen::kYellow);
  // Throws rather than returns: the page has overwritten the menu, and main_menu answers
  // ReturnToMenu with a reset and a fresh drawing.
  return_to_menu();
}

}  // namespace lum
