#pragma once

#include <string>
#include <string_view>

#include "shell/session.h"

namespace lum {

// The one-line editor of the file-name prompts. The caller has placed the
// entry cursor on the field's first cell. Gives the name as typed, without
// extension; Esc ends in ReturnToMenu.
std::string file_name_field(Session& session);

// The name a file-name prompt gives, with its extension: typed into the
// field, with `extension` appended; or, where the session was given its
// names, the next of those, `extension` appended only when the name has no
// extension of its own. Runs out of given names: ReturnToMenu.
std::string prompted_file_name(Session& session, std::string_view extension);

// The name with `extension` appended, unless it has one of its own.
std::string with_extension(std::string name, std::string_view extension);

// True when the last component of a system path has an extension: a "."
// after its first character ("tree.v2", not ".profile" or "family").
bool has_extension(std::string_view path);

// The message shown when "." is typed, until a key is pressed.
void show_no_extensions(Session& session);

}  // namespace lum
