// lum_gedgen: writes a synthetic GEDCOM file for benchmarks and tests.
//
//   lum_gedgen [-n individuals] [--seed s] [--order file|random]
//              [--line-end crlf|lf|cr] [--long-every k] [-o file]
//   lum_gedgen --long-lines n [-o file]
//
// --long-lines writes instead a file of at least n lines of 1 MiB (see
// generate_long_lines_gedcom). Without -o the file goes to standard output.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "gedcom_generator.h"

namespace {

[[noreturn]] void usage() {
  std::fputs(
      "usage: lum_gedgen [-n individuals] [--seed s] [--order file|random]\n"
      "                  [--line-end crlf|lf|cr] [--long-every k] [-o file]\n"
      "       lum_gedgen --long-lines n [-o file]\n",
      stderr);
  std::exit(2);
}

// Accepts only text that strtoull consumes to its end: "250" gives 250, while "", "abc" and "10k"
// go to usage(), which exits with status 2 and does not return here.
std::uint64_t number(const char* text) {
  char* end = nullptr;
  unsigned long long value = std::strtoull(text, &end, 10);
  if (end == text || *end != '\0') usage();
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  lum::bench::GeneratorOptions options;
  std::string output;
  std::uint64_t long_lines = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) usage();
      return argv[++i];
    };
    if (arg == "-n") {
      options.individuals = number(value());
    } else if (arg == "--seed") {
      options.seed = number(value());
    } else if (arg == "--order") {
      std::string order = value();
      if (order != "file" && order != "random") usage();
      options.random_order = order == "random";
    } else if (arg == "--line-end") {
      std::string end = value();
      if (end == "crlf")
        options.line_end = "\r\n";
      else if (end == "lf")
        options.line_end = "\n";
      else if (end == "cr")
        options.line_end = "\r";
      else
        usage();
    } else if (arg == "--long-every") {
      options.long_record_every = number(value());
    } else if (arg == "--long-lines") {
      long_lines = number(value());
      if (long_lines == 0) usage();
    } else if (arg == "-o") {
      output = value();
    } else {
      usage();
    }
  }
  std::FILE* out = output.empty() ? stdout : std::fopen(output.c_str(), "wb");
  if (out == nullptr) {
    std::perror(output.c_str());
    return 1;
  }
  try {
    std::uint64_t written = 0;
    lum::bench::GeneratedFile file =
        long_lines > 0 ? lum::bench::generate_long_lines_gedcom(long_lines, std::size_t{1} << 20, out, written)
                       : lum::bench::generate_gedcom(options, out);
    if (out != stdout && std::fclose(out) != 0) throw std::runtime_error("cannot close the file");
    std::fprintf(stderr, "%llu individuals, %llu families, %llu sources: %llu lines, %llu bytes\n",
                 static_cast<unsigned long long>(file.individuals), static_cast<unsigned long long>(file.families),
                 static_cast<unsigned long long>(file.sources), static_cast<unsigned long long>(file.lines),
                 static_cast<unsigned long long>(file.bytes));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lum_gedgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
