#include "app/commands.h"
#include "app/conversion_command.h"
#include "shell/file_name_field.h"

// export: a data file to a GEDCOM file.

namespace lum {

int run_export_command(const CommandLine& command, const CommandPlatform& platform) {
  if (command.linked) return run_linked_export_command(command, platform);
  return run_conversion_command(command, platform, ConversionKind::kExport,
                                ConversionNames{with_extension(command.names[0], ".DAT"),
                                                with_extension(command.names[1], ".GED")});
}

}  // namespace lum
