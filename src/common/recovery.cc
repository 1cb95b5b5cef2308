#include "common/recovery.h"

#include "common/error_stage.h"

namespace lum {

Recovery recovery_for(ErrorCode code, Stage error_stage) {
  using namespace error_code;
  switch (code.value) {
    case kFileNotFound.value:
      if (error_stage == stage::kImportOpenGedcom || error_stage == stage::kExportOpenDataFile ||
          error_stage == stage::kImportDataFile) {
        return Recovery::kNoSuchFile;
      }
      break;
    case kBadFileName.value:
      if (error_stage == stage::kImportOpenGedcom || error_stage == stage::kExportOpenDataFile ||
          error_stage == stage::kExportWriteGedcom) {
        return Recovery::kNoSuchFile;
      }
      break;
    case kPathNotFound.value:
      if (error_stage == stage::kImportOpenGedcom || error_stage == stage::kExportOpenDataFile ||
          error_stage == stage::kExportWriteGedcom || error_stage == stage::kImportDataFile) {
        return Recovery::kNoSuchFile;
      }
      break;
    case kDiskFull.value:
    case kFileTooLarge.value:
    case kPipeClosed.value:
      if (error_stage == stage::kExportWriteGedcom || error_stage == stage::kImportNameIndex ||
          error_stage == stage::kImportFamilyIndex || error_stage == stage::kImportDataFile ||
          error_stage == stage::kImportAssembly) {
        return Recovery::kDiskFull;
      }
      break;
    default: break;
  }
  return Recovery::kUnrecoverable;
}

}  // namespace lum
