#pragma once

#include <string>
#include <string_view>

#include "shell/session.h"

namespace lum {

// The one-line editor of the file-name prompts. The caller has placed the
// entry cursor on the field's first cell. Gives the name as typed, without
// extension; Esc ends in ReturnToMenu.
std::string file_name_field(Session& session);

// The message shown when "." is typed, until a key is pressed.
void show_no_extensions(Session& session);

}  // namespace lum
