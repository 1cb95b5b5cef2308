#pragma once

#include "platform/program_error.h"

// The location numbers that "Unrecoverable error # N on line L" shows: one for
// every step of the program that can fail, ascending through the program, in
// fixed blocks per subsystem. Numbers are never reused or renumbered; a new
// step takes the next free number of its block. docs/LOCATIONS.md lists them.

namespace lum::loc {

// Shell, 100 to 199.
inline constexpr Location kMenuReset = 100;
inline constexpr Location kFlushBeforeKeyWait = 101;
inline constexpr Location kDiskFullCleanup = 110;
inline constexpr Location kOutOfMemory = 190;

// Family data file, 200 to 299 (its operations take the caller's location;
// this block is for steps of its own).

// Import set-up and index passes, 300 to 399.
inline constexpr Location kImportOpenGedcom = 300;        // set-up: opening the GEDCOM file
inline constexpr Location kImportTrialCreate = 301;       // set-up: trial creation of the data file
inline constexpr Location kImportTrialClose = 302;        // set-up: closing the trial data file
inline constexpr Location kImportTrialDelete = 303;       // set-up: deleting the trial data file
inline constexpr Location kNameIndexCreate = 304;         // pass 1: creating NAME.TMP
inline constexpr Location kNameIndexEscDelete = 305;      // pass 1, Esc: deleting NAME.TMP
inline constexpr Location kNameIndexReadGedcom = 306;     // pass 1: reading a GEDCOM line
inline constexpr Location kNameIndexWriteXref = 307;      // pass 1: writing an individual line
inline constexpr Location kNameIndexWriteName = 308;      // pass 1: writing a name line
inline constexpr Location kNameIndexClose = 309;          // pass 1: closing its files
inline constexpr Location kFamilyIndexOpenNames = 310;    // pass 2: opening NAME.TMP
inline constexpr Location kFamilyIndexOpenGedcom = 311;   // pass 2: opening the GEDCOM file
inline constexpr Location kFamilyIndexCreate = 312;       // pass 2: creating FAM.TMP
inline constexpr Location kFamilyIndexEscDelete = 313;    // pass 2, Esc: deleting FAM.TMP
inline constexpr Location kFamilyIndexReadGedcom = 314;   // pass 2: reading a GEDCOM line
inline constexpr Location kFamilyIndexWriteFamily = 315;  // pass 2: writing a family line
inline constexpr Location kNameLookupWriteEntry = 316;    // pass 2: writing a parent entry's name
inline constexpr Location kNameLookupWriteXref = 317;     // pass 2: writing a parent entry's reference
inline constexpr Location kFamilyIndexWriteTrailer = 318; // pass 2: writing "0 TRLR"
inline constexpr Location kFamilyIndexClose = 319;        // pass 2: closing its files

// Import record assembly, 400 to 499.
inline constexpr Location kAssemblyOpenGedcom = 400;       // pass 3: opening the GEDCOM file
inline constexpr Location kAssemblyOpenFamilyIndex = 401;  // pass 3: opening FAM.TMP
inline constexpr Location kAssemblyReadFamilyIndex = 402;  // pass 3: reading FAM.TMP
inline constexpr Location kAssemblyOpenDataFile = 403;     // pass 3: opening the data file
inline constexpr Location kAssemblyFirstHeader = 404;      // pass 3: the provisional header
inline constexpr Location kAssemblyEscDelete = 405;        // pass 3, Esc: deleting the data file
inline constexpr Location kAssemblyReadGedcom = 406;       // pass 3: reading a GEDCOM line
inline constexpr Location kAssemblyFinalHeader = 407;      // finish: the final header
inline constexpr Location kAssemblyClose = 408;            // finish: closing the files
inline constexpr Location kAssemblyDeleteNameIndex = 409;  // finish: deleting NAME.TMP
inline constexpr Location kAssemblyDeleteFamilyIndex = 410;  // finish: deleting FAM.TMP

// Import event records, 500 to 599.

// Export driver, 600 to 699.

// Export writers, 700 to 799.

}  // namespace lum::loc
