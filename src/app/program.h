#pragma once

#include "shell/main_menu.h"
#include "shell/session.h"

namespace lum {

// The operations of the menu as this program has them.
MenuOperations program_operations();

// Program start to program end: the title screen once, then the menu.
// Gives the exit status.
int run_program(Session& session, const MenuOperations& operations = program_operations());

}  // namespace lum
