#pragma once

// The file operation under way, each set just before its open: the error
// handler's recovery depends on it. Shared by the shell, which decides, and
// the conversions, which set it.

namespace lum {

enum class Stage : int {
  kNone = 0,
  kImportOpenGedcom = 1,
  kExportOpenDataFile = 2,
  kExportWriteGedcom = 3,
  kImportNameIndex = 4,
  kImportFamilyIndex = 5,
  kImportDataFile = 6,
  // The record assembly pass with its files open: a full disk is handled as
  // in stage 6, but there is no data-file prompt to go back to, since the
  // resumed set-up would replace the data file that is open.
  kImportAssembly = 7,
};

// The stages by their names alone: stage::kImportDataFile.
namespace stage {
using enum Stage;
}  // namespace stage

}  // namespace lum
