// lum_hold_folder_lock FOLDER: takes the conversion lock of FOLDER as the
// program does, says "held" on standard output and keeps it until standard
// input ends; for the tests of a busy folder under Wine.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/posix_file_system.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: lum_hold_folder_lock FOLDER\n", stderr);
    return 2;
  }
  lum::PosixFileSystem files;
  std::unique_ptr<lum::FolderLock> lock;
  const lum::ErrorCode e = files.lock_folders({argv[1]}, lock);
  if (e != lum::error_code::kNone || !lock) {
    std::fprintf(stderr, "lum_hold_folder_lock: %s: not locked (%d)\n", argv[1], e.value);
    return 1;
  }
  std::puts("held");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  return 0;
}
