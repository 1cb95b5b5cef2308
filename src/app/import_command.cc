#include "app/commands.h"
#include "app/conversion_command.h"
#include "app/standard_streams.h"
#include "common/file_names.h"

// import: a GEDCOM file (or standard input) to a data file.

namespace lum {

int run_import_command(const CommandLine& command, const CommandPlatform& platform) {
  ConversionNames names;
  const bool from_input = command.names[0] == kStandardStreamName;
  names.first = from_input ? std::string(kStandardStreamName) : input_file_name(platform.files, command.names[0], ".ged");
  names.second = with_extension(command.names[1], ".DAT");
  names.first_shown = from_input ? "standard input" : shown_safely(names.first);
  names.second_shown = shown_safely(names.second);
  return run_conversion_command(command, platform, ConversionKind::kImport, names);
}

}  // namespace lum
