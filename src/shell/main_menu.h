#pragma once

#include <functional>
#include <memory>

#include "shell/operation.h"
#include "shell/session.h"

namespace lum {

// Makes a fresh operation for one run from the menu.
using OperationFactory = std::function<std::unique_ptr<Operation>(Session&)>;

struct MenuOperations {
  OperationFactory import_gedcom;  // choice 1
  OperationFactory export_gedcom;  // choice 2
};

void show_title_screen(Session& session);

// The menu loop, entered afresh after every ReturnToMenu. Gives the exit
// status once "0" is chosen.
int main_menu(Session& session, const MenuOperations& operations);

// Runs an operation from its start, taking it up again wherever the error
// handler says, until it ends in ReturnToMenu.
void run_operation(Session& session, Operation& operation);

}  // namespace lum
