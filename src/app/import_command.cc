#include "app/commands.h"
#include "app/conversion_command.h"
#include "shell/file_name_field.h"

// import: a GEDCOM file to a data file.

namespace lum {

int run_import_command(const CommandLine& command, const CommandPlatform& platform) {
  return run_conversion_command(command, platform, ConversionKind::kImport,
                                ConversionNames{with_extension(command.names[0], ".ged"),
                                                with_extension(command.names[1], ".DAT")});
}

}  // namespace lum
