#pragma once

#include "platform/program_error.h"

// The location numbers that "Unrecoverable error # N on line L" shows: one for
// every step of the program that can fail, ascending through the program, in
// fixed blocks per subsystem. Numbers are never reused or renumbered; a new
// step takes the next free number of its block. docs/LOCATIONS.md lists them.

namespace lum::loc {

// Shell, 100 to 199.
inline constexpr Location kFlushBeforeKeyWait = 101;  // writing buffered output before a key wait
inline constexpr Location kDiskFullCleanup = 110;     // deleting files after a full disk
inline constexpr Location kOutOfMemory = 190;         // memory ran out (any step)

// Family data file, 200 to 299 (its operations take the caller's location;
// this block is for steps of its own).

// Import set-up and index passes, 300 to 399.

// Import record assembly, 400 to 499.

// Import event records, 500 to 599.
inline constexpr Location kWriteBirthRecord = 500;        // writing a BIRTH record
inline constexpr Location kWriteChristeningRecord = 501;  // writing a CHRISTENING record
inline constexpr Location kWriteDeathRecord = 502;        // writing a DEATH record
inline constexpr Location kWriteBurialRecord = 503;       // writing a BURIAL record
inline constexpr Location kWriteMarriageRecord = 504;     // writing a MARRIAGE record

// Export driver, 600 to 699.

// Export writers, 700 to 799.

}  // namespace lum::loc
