/*
 * Turns an error code into a fixed English phrase; the strings are literals, so callers may keep
 * the pointer and must not free it.
 */
#include "platform/program_error.h"

namespace lum {

const char* error_code_name(ErrorCode code) {
  switch (code.value) {
    case 5: return "Illegal function call";
    case 7: return "Out of memory";
    case 14: return "Out of string space";
    case 52: return "Bad file name or number";
    case 53: return "File not found";
    case 54: return "Bad file mode";
    case 55: return "File already open";
    case 57: return "Device I/O error";
    case 61: return "Disk full";
    case 62: return "Input past end of file";
    case 63: return "Bad record number";
    case 64: return "Bad file name";
    case 67: return "Too many files";
    case 70: return "Permission denied";
    case 71: return "Disk not ready";
    case 72: return "Disk-media error";
    case 75: return "Path/File access error";
    case 76: return "Path not found";
    // Codes without a case land here, among them 0 and the program's own 80 to 83 and 99.
    default: return "System error";
  }
}

}  // namespace lum
