#include "app/conversions.h"

#include <array>

#include "export/export_job.h"
#include "export/linked_export.h"
#include "import/import_job.h"

namespace lum {
namespace {

constexpr std::array<const ConversionDescriptor*, 3> kConversions{&kImportConversion, &kExportConversion,
                                                                  &kLinkedExportConversion};

}  // namespace

std::span<const ConversionDescriptor* const> conversions() { return kConversions; }

const ConversionDescriptor* conversion_for(const CommandLine& command) {
  std::string_view word;
  switch (command.action) {
    case CommandLine::Action::kImport: word = "import"; break;
    case CommandLine::Action::kExport: word = "export"; break;
    default: return nullptr;
  }
  const std::string_view option = command.linked ? "--linked" : "";
  for (const ConversionDescriptor* conversion : kConversions) {
    if (conversion->command == word && conversion->option == option) return conversion;
  }
  return nullptr;
}

}  // namespace lum
