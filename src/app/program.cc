#include "app/program.h"

#include "export/export_gedcom.h"
#include "import/import_gedcom.h"

namespace lum {

MenuOperations program_operations() {
  MenuOperations operations;
  operations.import_gedcom = make_import_gedcom;
  operations.export_gedcom = [](Session& session) { return make_export_gedcom(session); };
  return operations;
}

int run_program(Session& session, const MenuOperations& operations) {
  session.screen.key_line_off();
  show_title_screen(session);
  return main_menu(session, operations);
}

}  // namespace lum
