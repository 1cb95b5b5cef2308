#pragma once

#include <chrono>
#include <string>

#include "app/command_line.h"
#include "common/conversion_descriptor.h"
#include "common/job_result.h"
#include "common/recovery.h"

// A conversion run from the command line, whichever it is: its job driven
// through the steps every conversion has, its progress on one line of
// standard error and its errors one line each.

namespace lum {

// How long --wait sleeps between two tries of the folders' locks.
inline constexpr std::chrono::milliseconds kLockRetry{100};

// The two names as the job is given them (their extensions added) and as
// the lines show them.
struct ConversionNames {
  std::string first;
  std::string second;
  std::string first_shown;
  std::string second_shown;
};

// The names of the command's two files for the conversion: the input's
// name as given where a file stands under it (input_file_name), else and
// for the output a name without an extension given the file's default one;
// "-" where the file may be a stream ("standard input", "standard output"
// as shown).
ConversionNames conversion_names(const CommandLine& command, const ConversionDescriptor& conversion, FileSystem& files);

// Runs the conversion that the command asks for once; gives the exit status.
int run_conversion_command(const CommandLine& command, const CommandPlatform& platform);
int run_conversion_command(const CommandLine& command, const CommandPlatform& platform,
                           const ConversionDescriptor& conversion);

// A code that says the file named is not there (or cannot be named so): a
// no-such-file failure wherever a command opens or creates a file.
bool names_a_missing_file(ErrorCode code);

// The line (without "lumconvert: ") that tells a failed step: the file (as
// `names` shows it, where it is one of the two), what was being done and the
// system's reason, then the screens' words where they show some.
std::string failure_text(const JobFailure& failure, Recovery recovery, const ConversionNames& names);

}  // namespace lum
