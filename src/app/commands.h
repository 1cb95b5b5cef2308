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
// standard output and standard error. False when the stream refused it (a
// full device, a closed pipe).
bool write_to(std::FILE* stream, std::string_view text);

// Standard output refused the command's text: one line saying why (from
// errno), and the exit status 1; a pipe whose reader has gone (EPIPE) ends
// the command quietly with kClosedPipeStatus instead.
int standard_output_failed(std::FILE* err);

// What a shell reports of a program that SIGPIPE killed (128 + 13): the
// usual end of a command whose reader stopped reading (`show X | head`).
inline constexpr int kClosedPipeStatus = 141;

// A name, command or option as it may be shown on a terminal: control
// characters, DEL and bytes that are no UTF-8 written as escapes ("\e",
// "\n", "\x7f", "\xff"), a backslash as "\\"; valid UTF-8 stays.
std::string shown_safely(std::string_view text);

// A progress line drawn in place on a terminal: `drawn` is how many
// characters the line shows now; a shorter line blanks what is left.
bool draw_line_in_place(std::FILE* stream, std::string_view text, std::size_t& drawn);
// Blanks the line and puts the cursor at its start; nothing when none is drawn.
bool clear_line_in_place(std::FILE* stream, std::size_t& drawn);

// The refusal of a conversion whose output's folder another one holds: the
// folder, from the output's name as shown, and how to wait instead.
std::string folder_in_use_text(std::string_view output_shown);

int run_show_command(const CommandLine& command, const CommandPlatform& platform);
int run_help_command();
int run_version_command();
int run_usage_error_command(const CommandLine& command);

}  // namespace lum
