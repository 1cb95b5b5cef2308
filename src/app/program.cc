/*
 * Ties the menu to the conversions: the session shows its title once, then the menu's return value
 * becomes the exit status.
 */
#include "app/program.h"

#include "shell/export_operation.h"
#include "shell/import_operation.h"

namespace lum {

MenuOperations program_operations() {
  MenuOperations operations;
  operations.import_gedcom = make_import_operation;
  operations.export_gedcom = make_export_operation;
  return operations;
}

int run_program(Session& session, const MenuOperations& operations) {
  show_title_screen(session);
  return main_menu(session, operations);
}

}  // namespace lum
