#pragma once

#include "shell/session.h"

namespace lum {

// Menu choice 3: one screen about the program; any key ends in ReturnToMenu.
[[noreturn]] void show_product_information(Session& session);

}  // namespace lum
