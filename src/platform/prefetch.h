#pragma once

// Asks for the cache line of `at` without waiting for it: the tables that
// are far larger than the caches fetch a few look-ups ahead.

namespace lum {

inline void prefetch(const void* at) {
#if defined(__GNUC__)
  __builtin_prefetch(at);
  // An effect the compiler must keep: else it may take a function that only
  // fetches ahead for one that does nothing, and drop the calls to it.
  asm volatile("" : : "r"(at));
#else
  (void)at;
#endif
}

}  // namespace lum
