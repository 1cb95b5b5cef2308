#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace lum::bench {

// What a synthetic GEDCOM file holds. The same options give the same bytes
// on every machine: the generator uses its own random numbers, never the
// standard library's distributions.
struct GeneratorOptions {
  std::uint64_t individuals = 1000;
  std::uint64_t seed = 1;
  // Records in a shuffled order, so that references point far backwards
  // and forwards; else individuals, then families, then sources.
  bool random_order = false;
  std::string_view line_end = "\r\n";  // a literal: CR LF, LF or CR
  // Every n-th individual gets a record of more than a hundred lines
  // (0: none).
  std::uint64_t long_record_every = 0;
};

struct GeneratedFile {
  std::uint64_t bytes = 0;
  std::uint64_t lines = 0;
  std::uint64_t individuals = 0;
  std::uint64_t families = 0;
  std::uint64_t sources = 0;
  // The lines that announce an event record: BIRT, CHR, DEAT, BURI in an
  // individual and every family header.
  std::uint64_t event_lines = 0;
};

// Writes the whole file to `out`. About individuals / 2.5 families.
GeneratedFile generate_gedcom(const GeneratorOptions& options, std::FILE* out);

}  // namespace lum::bench
