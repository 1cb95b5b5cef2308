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

// A file of at least `count` lines of `length` bytes each (a family's line
// one byte less; CR LF after each), of every kind that the import keeps
// until a later pass: cross-references of individuals, families and notes,
// names, and the HUSB, WIFE, FAMC and NOTE lines that look them up. Each
// family's husband and wife and a child of the family before it are its
// individuals; husband and wife share a person number, so that every
// individual is numbered in order. `length` is at least 64. Gives the number of such lines in
// `long_lines`.
GeneratedFile generate_long_lines_gedcom(std::uint64_t count, std::size_t length, std::FILE* out,
                                         std::uint64_t& long_lines);

}  // namespace lum::bench
