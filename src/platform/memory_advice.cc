/*
 * Narrows a table to the whole huge pages inside it and passes that range to madvise; elsewhere it
 * does nothing.
 */
#include "platform/memory_advice.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace lum {

void advise_random_access_table(void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Huge pages cover whole 2 MiB-aligned stretches only.
  constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;
  // Begin rounds up and end down: 3 MiB starting at 1 MiB leaves 2 to 4 MiB, one page.
  const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHugePage - 1);
  if (begin < end) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace lum
