/*
 * Shows the title screen once, then returns the exit status the menu loop gives.
 */
#include "shell/program.h"

namespace lum {

MenuOperations program_operations() { return MenuOperations{}; }

int run_program(Session& session, const MenuOperations& operations) {
  session.screen.key_line_off();
  show_title_screen(session);
  return main_menu(session, operations);
}

}  // namespace lum
