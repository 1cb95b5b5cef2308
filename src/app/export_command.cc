#include "app/commands.h"
#include "app/conversion_command.h"
#include "app/standard_streams.h"
#include "common/file_names.h"

// export: a data file to a GEDCOM file (or standard output).

namespace lum {

int run_export_command(const CommandLine& command, const CommandPlatform& platform) {
  if (command.linked) return run_linked_export_command(command, platform);
  ConversionNames names;
  const bool to_output = command.names[1] == kStandardStreamName;
  names.first = input_file_name(platform.files, command.names[0], ".DAT");
  names.second = to_output ? std::string(kStandardStreamName) : with_extension(command.names[1], ".GED");
  names.first_shown = shown_safely(names.first);
  names.second_shown = to_output ? "standard output" : shown_safely(names.second);
  return run_conversion_command(command, platform, ConversionKind::kExport, names);
}

}  // namespace lum
