#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "app/command_line.h"
#include "platform/program_error.h"

// Each command of the command line, one source file each, and what their
// messages share. The dispatcher in command_line.cc picks one.

namespace lum {

inline constexpr std::string_view kProgram = "lumconvert";

// "lumconvert: TEXT\n".
std::string error_line(std::string_view text);

// Writes the text and flushes it, so that the lines keep their order across
// standard output and standard error.
void write_to(std::FILE* stream, std::string_view text);

// A progress line drawn in place on a terminal: `drawn` is how many
// characters the line shows now; a shorter line blanks what is left.
void draw_line_in_place(std::FILE* stream, std::string_view text, std::size_t& drawn);
// Blanks the line and puts the cursor at its start; nothing when none is drawn.
void clear_line_in_place(std::FILE* stream, std::size_t& drawn);

int run_import_command(const CommandLine& command, const CommandPlatform& platform);
int run_export_command(const CommandLine& command, const CommandPlatform& platform);
int run_linked_export_command(const CommandLine& command, const CommandPlatform& platform);
int run_show_command(const CommandLine& command, const CommandPlatform& platform);
int run_help_command();
int run_version_command();
int run_usage_error_command(const CommandLine& command);

}  // namespace lum
