#include "shell/main_menu.h"

#include <new>
#include <string>

#include "common/build_settings.h"
#include "common/locations.h"
#include "platform/interruption.h"
#include "shell/error_handler.h"
#include "shell/product_information.h"

namespace lum {
namespace {

constexpr int kRuleLength = 53;

void draw_menu(Session& session) {
  Screen& screen = session.screen;
  screen.clear();
  screen.set_colour(Screen::kYellow);
  session.print_line_at(2, 25, "LUMENVALE CONVERT");
  session.print_line_at(4, 33, "Main Menu");
  session.print_line_at(9, 20, "1.  Convert GEDCOM File to LUM Data File");
  session.print_line_at(10, 20, "2.  Convert LUM Data File to GEDCOM File");
  session.print_line_at(11, 20, "3.  About Lumenvale Convert");
  session.print_line_at(12, 20, "0.  End");
  screen.set_colour(Screen::kYellow);
  screen.locate(14, 20, CursorStyle::kEntry);
}

void start(Session& session, const OperationFactory& factory) {
  if (!factory) return_to_menu();
  std::unique_ptr<Operation> operation = factory(session);
  run_operation(session, *operation);
}

// One entry to the menu: from the reset to the end of the program, or to
// the ReturnToMenu that an operation ends in.
int run_menu_once(Session& session, const MenuOperations& operations) {
  session.reset();
  draw_menu(session);
  Screen& screen = session.screen;
  std::string choice;
  while (choice != "0") {
    session.print_at(14, 20, "Please enter selection: ");
    session.print_at(14, 44, " ");
    screen.locate(14, 44);
    std::uint8_t code = session.wait_key();
    choice = std::string(1, static_cast<char>(code));
    if (code < '0' || code > '3') {
      screen.beep();
      screen.beep();
    }
    if (choice == "1") start(session, operations.import_gedcom);
    if (choice == "2") start(session, operations.export_gedcom);
    if (choice == "3") show_product_information(session);
  }
  screen.clear();
  return 0;
}

}  // namespace

void show_title_screen(Session& session) {
  Screen& screen = session.screen;
  screen.clear();
  screen.set_colour(Screen::kYellow);
  const std::string rule(kRuleLength, '-');
  session.print_line_at(3, 13, rule);
  session.print_line_at(4, 13, "L U M E N V A L E   C O N V E R T");
  session.print_line_at(5, 13, rule);
  session.print_line_at(7, 33, "Version 1.0");
  session.print_line_at(8, 33, "15 Oct 1991");
  session.print_line_at(12, 15, "Lumenvale Convert will convert GEDCOM");
  session.print_line_at(13, 15, "files to LUM files and LUM files to GEDCOM files.");
  constexpr int kMakerColumns[5] = {28, 30, 31, 29, 27};
  for (int i = 0; i < 5; ++i) {
    session.print_line_at(16 + i, kMakerColumns[i], settings::kMakerLines[static_cast<std::size_t>(i)]);
  }
  screen.set_colour(Screen::kCyan);
  screen.locate(23, 26, CursorStyle::kWaiting);
  screen.print_line("Press any key to continue");
  session.wait_for_key();
}

int main_menu(Session& session, const MenuOperations& operations) {
  for (;;) {
    try {
      try {
        return run_menu_once(session, operations);
      } catch (const ReturnToMenu&) {
        // Everything in progress is abandoned; the menu starts again, unless
        // a signal stopped the conversion: then the program ends.
        if (int signal_number = pending_interrupt()) return interrupt_exit_status(signal_number);
      } catch (const ProgramError& error) {
        // An error that escaped the error handler (raised while it showed
        // another): the files are given up, so that this message's own key
        // wait has nothing left to fail, and the menu comes back.
        session.files.discard_all();
        show_unrecoverable_error(session, error.code, error.location);
      }
    } catch (const Interrupted& interrupted) {
      return interrupted.status;
    }
  }
}

void run_operation(Session& session, Operation& operation) {
  ResumePoint from = ResumePoint::kStart;
  for (;;) {
    try {
      operation.run(from);
      return_to_menu();
    } catch (const ProgramError& error) {
      from = handle_error(session, &operation, error);
    } catch (const std::bad_alloc&) {
      from = handle_error(session, &operation, ProgramError{error_code::kOutOfMemory, loc::kOutOfMemory});
    }
  }
}

}  // namespace lum
