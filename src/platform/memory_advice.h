#pragma once

#include <cstddef>

namespace lum {

// Asks the system to back a large table that is read at random with huge
// pages, where it offers them: with small pages nearly every look-up in a
// table of tens of megabytes also misses the address cache. Call it before
// the memory is first written; it changes nothing but the speed.
void advise_random_access_table(void* data, std::size_t bytes);

}  // namespace lum
