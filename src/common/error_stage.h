#pragma once

// The file operation under way, each set just before its open: the error
// handler's recovery depends on it. Shared by the shell, which decides, and
// the conversions, which set it.

namespace lum::stage {

inline constexpr int kNone = 0;
inline constexpr int kImportOpenGedcom = 1;
inline constexpr int kExportOpenDataFile = 2;
inline constexpr int kExportWriteGedcom = 3;
inline constexpr int kImportNameIndex = 4;
inline constexpr int kImportFamilyIndex = 5;
inline constexpr int kImportDataFile = 6;
// The record assembly pass with its files open: a full disk is handled as
// in stage 6, but there is no data-file prompt to go back to, since the
// resumed set-up would replace the data file that is open.
inline constexpr int kImportAssembly = 7;

}  // namespace lum::stage
