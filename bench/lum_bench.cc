// lum_bench: the import and the export against plain reads and writes of the
// same files, for growing synthetic GEDCOM files with records in random
// order. Prints figures only; nothing here passes or fails.
//
//   lum_bench [--large] [--sizes n,n,...] [--repeat r] [--order file|random]
//             [--folder dir] [--keep] [--binary lumconvert]
//   lum_bench --endless-line gb [--folder dir]
//   lum_bench --long-lines n [--folder dir]
//
// The command-line rows run the built program (by default the lumconvert
// beside this folder) as a child, as a script would.
//
// --endless-line imports a sparse file of that many GB of zero bytes, one
// line without an end, and prints how soon the import ends (error 14) and
// its peak memory.
//
// --long-lines imports a file of at least n lines of 1 MiB (names and
// cross-references that the import keeps until a later pass, see
// generate_long_lines_gedcom) and prints its time and peak memory.
//
// Every measurement runs in a process of its own, so that the peak memory
// it prints is that measurement's alone.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "baselines.h"
#include "export/linked_export.h"
#include "gedcom_generator.h"
#include "platform/clock.h"
#include "platform/posix_file_system.h"
#include "program_run.h"

namespace fs = std::filesystem;
using lum::bench::Clock;

namespace {

// Divides every size and rate of the tables, so their "MB" is 1,048,576 bytes; the endless-line
// size alone counts in powers of ten.
constexpr double kMiB = 1024.0 * 1024.0;

// --- The measurements, each run as a child: "lum_bench --child what folder" --

// What a child reports on its standard output, one line of numbers.
struct Figures {
  // Not part of the line: measure() sets it in the parent from the exit status and from whether
  // all five numbers could be read. The other fields travel in the order in which they stand here.
  bool ok = false;
  double seconds = 0;
  // Stays 0 for measurements without separate index passes, and the table then has no figure to
  // show.
  double index_passes_seconds = 0;
  double peak_mib = 0;
  double index_passes_peak_mib = 0;
  std::uint64_t output_bytes = 0;
};

double elapsed(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// A missing or unreadable file gives 0 instead of an exception, so a caller cannot tell it from an
// empty one.
std::uint64_t size_of(const fs::path& path) {
  std::error_code error;
  auto size = fs::file_size(path, error);
  return error ? 0 : size;
}

// The program as a script runs it, in `folder`, its outputs to /dev/null:
// the wall time and its peak memory.
bool run_program(const std::string& binary, const std::vector<std::string>& arguments, const std::string& folder,
                 Figures& f) {
  std::vector<std::string> words{binary};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  auto start = Clock::now();
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    if (null < 0 || chdir(folder.c_str()) != 0) _exit(126);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid) return false;
  f.seconds = elapsed(start);
  f.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int child(const std::string& what, const std::string& folder, const std::string& argument) {
  const fs::path dir(folder);
  Figures f;
  if (what == "cli-import" || what == "cli-export" || what == "cli-linked") {
    // The peak is the program's, not this child's.
    bool import = what == "cli-import";
    f.ok = import ? run_program(argument, {"-q", "import", "bench", "cli"}, folder, f)
           : what == "cli-export"
               ? run_program(argument, {"-q", "export", "bench", "cli"}, folder, f)
               : run_program(argument, {"-q", "export", "--linked", "bench", "cli-linked"}, folder, f);
    if (!f.ok) {
      std::fprintf(stderr, "lum_bench: %s %s failed\n", argument.c_str(), what.c_str());
      return 3;
    }
    if (!import) f.output_bytes = size_of(dir / (what == "cli-export" ? "cli.GED" : "cli-linked.GED"));
    std::printf("%.6f %.6f %.3f %.3f %" PRIu64 "\n", f.seconds, 0.0, f.peak_mib, 0.0, f.output_bytes);
    return 0;
  }
  if (what == "reads2" || what == "reads3") {
    auto start = Clock::now();
    lum::bench::read_lines((dir / "bench.ged").string(), what == "reads2" ? 2 : 3);
    f.seconds = elapsed(start);
    f.ok = true;
  } else if (what == "copy") {
    auto start = Clock::now();
    lum::bench::copy_records((dir / "bench.DAT").string(), (dir / "copy.out").string(),
                             std::strtoull(argument.c_str(), nullptr, 10));
    f.seconds = elapsed(start);
    f.ok = true;
  } else if (what == "endless") {
    lum::bench::ConversionRun run = lum::bench::run_conversion(folder, '1', "endless", "endless");
    if (run.completed || run.screen.find("Unrecoverable error # 14 ") == std::string::npos) {
      std::fprintf(stderr, "lum_bench: the endless line did not end in error 14; the screen shows:\n%s",
                   run.screen.c_str());
      return 3;
    }
    f.ok = true;
    f.seconds = run.seconds;
  } else if (what == "long-lines") {
    lum::bench::ConversionRun run = lum::bench::run_conversion(folder, '1', "long", "long");
    if (!run.completed) {
      std::fprintf(stderr, "lum_bench: the import of long lines did not complete; the screen shows:\n%s",
                   run.screen.c_str());
      return 3;
    }
    f.ok = true;
    f.seconds = run.seconds;
    f.index_passes_peak_mib = static_cast<double>(run.index_passes_peak_kib) / 1024.0;
  } else if (what == "linked") {
    lum::PosixFileSystem files;
    lum::SystemClock clock;
    struct : lum::ConversionProgress {
      bool cancel_requested() override { return false; }
    } progress;
    auto start = Clock::now();
    const lum::LinkedExportResult result =
        lum::run_linked_export((dir / "bench.DAT").string(), (dir / "linked.GED").string(), {}, files, clock, progress);
    f.seconds = elapsed(start);
    if (!result.done()) {
      std::fprintf(stderr, "lum_bench: the linked export failed: error %d at %d\n", result.failure.code.value,
                   result.failure.location.value);
      return 3;
    }
    f.ok = true;
    f.output_bytes = size_of(dir / "linked.GED");
  } else if (what == "import" || what == "export" || what == "export-pc") {
    bool import = what == "import";
    lum::bench::ConversionRun run = import             ? lum::bench::run_conversion(folder, '1', "bench", "bench")
                                    : what == "export" ? lum::bench::run_conversion(folder, '2', "bench", "out")
                                                       : lum::bench::run_conversion(folder, '2', "pc", "pcout");
    if (!run.completed) {
      std::fprintf(stderr, "lum_bench: the %s did not complete; the screen shows:\n%s", what.c_str(),
                   run.screen.c_str());
      return 3;
    }
    f.ok = true;
    f.seconds = run.seconds;
    f.index_passes_seconds = run.index_passes_seconds;
    f.index_passes_peak_mib = static_cast<double>(run.index_passes_peak_kib) / 1024.0;
    if (!import) f.output_bytes = size_of(dir / (what == "export" ? "out.GED" : "pcout.GED"));
  } else {
    return 2;
  }
  f.peak_mib = static_cast<double>(lum::bench::peak_memory_kib()) / 1024.0;
  std::printf("%.6f %.6f %.3f %.3f %" PRIu64 "\n", f.seconds, f.index_passes_seconds, f.peak_mib,
              f.index_passes_peak_mib, f.output_bytes);
  return 0;
}

// Starts this same program again with --child and reads its figures through a pipe. A child that
// fails gives Figures with ok false and zeros, not an exception, so one failed measurement does
// not end the whole run; an exception means that the pipe or the process could not be made.
Figures measure(const std::string& what, const std::string& folder, const std::string& argument = "") {
  // What the previous measurement wrote goes to the disk now, not while
  // this one is timed.
  sync();
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    dup2(pipe_ends[1], 1);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    // The argument is passed even when it is empty, because main() recognises a child by exactly
    // five words.
    execl("/proc/self/exe", "lum_bench", "--child", what.c_str(), folder.c_str(), argument.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent must give up its own write end, or the read below would wait for an end of file
  // that never comes.
  close(pipe_ends[1]);
  std::string out;
  char buffer[256];
  // Reads to the end before waiting: a child blocked on a full pipe would never exit.
  for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) out.append(buffer, got);
  close(pipe_ends[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  Figures f;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return f;
  std::istringstream in(out);
  in >> f.seconds >> f.index_passes_seconds >> f.peak_mib >> f.index_passes_peak_mib >> f.output_bytes;
  // False when a number is missing or malformed, so a cut-off line is not taken for a result.
  f.ok = static_cast<bool>(in);
  return f;
}

// --- The parent: sizes, repeats, the table ----------------------------------

struct Options {
  std::vector<std::uint64_t> sizes{10'000, 100'000};
  int repeat = 5;
  bool random_order = true;
  std::string folder;
  bool keep = false;
  std::string binary;
  double endless_gb = 0;         // > 0: only the endless-line measurement
  std::uint64_t long_lines = 0;  // > 0: only the long-lines measurement
};

// The best time and the largest peak of the repeats.
struct Best {
  // The figures are combined one by one and may come from different runs: 1.2 s with 40 MB and 1.0
  // s with 44 MB give 1.0 s and 44 MB. Failed runs are passed over, since their zeros would win
  // every minimum; output_bytes stays that of the first good run.
  Figures f;
  void add(const Figures& g) {
    if (!g.ok) return;
    if (!f.ok) {
      f = g;
      return;
    }
    f.seconds = std::min(f.seconds, g.seconds);
    f.index_passes_seconds = std::min(f.index_passes_seconds, g.index_passes_seconds);
    f.peak_mib = std::max(f.peak_mib, g.peak_mib);
    f.index_passes_peak_mib = std::max(f.index_passes_peak_mib, g.index_passes_peak_mib);
  }
};

struct SizeResult {
  lum::bench::GeneratedFile file;
  std::uint64_t data_bytes = 0, records = 0, gedcom_out_bytes = 0;
  Best reads2, reads3, import, exporting, exporting_pc, copy, cli_import, cli_export, linked, cli_linked;
  bool cli_same = true;  // the command line's outputs are the in-process run's
};

// Sets a comma wherever the digits still to come are a multiple of three: 1234567 gets one before
// the 2 and one before the 5.
std::string grouped(std::uint64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

void row(const char* name, double seconds, double bytes, std::uint64_t records, double peak_mib,
         const std::string& ratio) {
  if (seconds <= 0) {
    std::printf("  %-24s %10s\n", name, "n/a");
    return;
  }
  std::printf("  %-24s %10.4f %9.1f %12s %9.1f  %s\n", name, seconds, bytes / kMiB / seconds,
              grouped(static_cast<std::uint64_t>(static_cast<double>(records) / seconds)).c_str(), peak_mib,
              ratio.c_str());
}

std::string ratio_text(double value, double baseline, const char* against, double goal) {
  if (value <= 0 || baseline <= 0) return "";
  char text[96];
  double r = value / baseline;
  std::snprintf(text, sizeof text, "%5.2f x %-12s (goal < %g: %s)", r, against, goal, r < goal ? "met" : "MISSED");
  return text;
}

// bench.DAT as an older program would hold its text, in the PC character set:
// every "e" of a name, place or note is code page 437's "é", so that nearly
// every record has lines to read in code page 437.
void write_pc_data_file(const std::string& folder) {
  std::string bytes(size_of(fs::path(folder) / "bench.DAT"), '\0');
  std::FILE* in = std::fopen((fs::path(folder) / "bench.DAT").c_str(), "rb");
  if (in == nullptr || std::fread(bytes.data(), 1, bytes.size(), in) != bytes.size()) {
    throw std::runtime_error("cannot read bench.DAT");
  }
  std::fclose(in);
  const std::pair<std::size_t, std::size_t> fields[] = {{19, 45}, {98, 40}, {207, 49}};  // Name, EventPlace, Note
  // Starts at the second block of 256 bytes, as the first is not an event record, and leaves out
  // an incomplete block at the end.
  for (std::size_t at = 256; at + 256 <= bytes.size(); at += 256) {
    for (auto [offset, width] : fields) {
      for (std::size_t i = at + offset; i < at + offset + width; ++i) {
        // One byte replaces one byte, so the fields keep their widths and offsets.
        if (bytes[i] == 'e') bytes[i] = '\x82';
      }
    }
  }
  // Goes to a file of its own, because the later measurements still read bench.DAT unchanged.
  std::FILE* out = std::fopen((fs::path(folder) / "pc.DAT").c_str(), "wb");
  if (out == nullptr) throw std::runtime_error("cannot create pc.DAT");
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
}

// Generates the file for n individuals and takes every measurement `repeat` times. The order
// within a round matters: the import makes the bench.DAT that the exports and the copy read, and
// the export's size tells the copy how much to write. Each round runs all kinds in turn, so a slow
// spell of the machine does not fall on one kind alone.
SizeResult run_size(const Options& options, const std::string& folder, std::uint64_t n) {
  SizeResult r;
  lum::bench::GeneratorOptions g;
  g.individuals = n;
  // Fixed, so that runs with the same size and order measure the same bytes.
  g.seed = 1;
  g.random_order = options.random_order;
  g.long_record_every = 200;
  {
    std::FILE* out = std::fopen((fs::path(folder) / "bench.ged").c_str(), "wb");
    if (out == nullptr) throw std::runtime_error("cannot create bench.ged");
    r.file = lum::bench::generate_gedcom(g, out);
    std::fclose(out);
  }
  for (int i = 0; i < options.repeat; ++i) {
    r.reads2.add(measure("reads2", folder));
    r.reads3.add(measure("reads3", folder));
    r.import.add(measure("import", folder));
    r.data_bytes = size_of(fs::path(folder) / "bench.DAT");
    // Until an import has succeeded there is no data file for the rest of the round to work on.
    if (!r.import.f.ok) continue;
    Figures e = measure("export", folder);
    r.exporting.add(e);
    if (e.ok) r.gedcom_out_bytes = e.output_bytes;
    if (i == 0) write_pc_data_file(folder);
    r.exporting_pc.add(measure("export-pc", folder));
    // The copy writes as many bytes as the export did, so the two times differ by the work on the
    // data and not by the amount written.
    r.copy.add(measure("copy", folder, std::to_string(r.gedcom_out_bytes)));
    r.linked.add(measure("linked", folder));
    if (options.binary.empty()) continue;
    r.cli_import.add(measure("cli-import", folder, options.binary));
    r.cli_export.add(measure("cli-export", folder, options.binary));
    r.cli_linked.add(measure("cli-linked", folder, options.binary));
    // Once false, it stays false for the later rounds. Sizes are compared, not contents, and a
    // missing output counts as a size of 0.
    r.cli_same = r.cli_same && size_of(fs::path(folder) / "cli.DAT") == r.data_bytes &&
                 size_of(fs::path(folder) / "cli.GED") == r.gedcom_out_bytes;
  }
  // The first 256-byte block is not an event record: 2560 bytes hold 9. The test keeps an empty or
  // missing file from wrapping below zero.
  r.records = r.data_bytes >= 256 ? r.data_bytes / 256 - 1 : 0;
  return r;
}

void print_size(std::uint64_t n, const SizeResult& r) {
  std::printf("\nN = %s individuals, %s families, %s sources\n", grouped(n).c_str(), grouped(r.file.families).c_str(),
              grouped(r.file.sources).c_str());
  std::printf("  bench.ged %.1f MB, %s lines; bench.DAT %s event records (%.1f MB); out.GED %.1f MB\n",
              static_cast<double>(r.file.bytes) / kMiB, grouped(r.file.lines).c_str(), grouped(r.records).c_str(),
              static_cast<double>(r.data_bytes) / kMiB, static_cast<double>(r.gedcom_out_bytes) / kMiB);
  std::printf("  %-24s %10s %9s %12s %9s  %s\n", "measurement", "wall s", "MB/s", "records/s", "peak MB",
              "ratio to its baseline");
  const double ged = static_cast<double>(r.file.bytes);
  const double dat = static_cast<double>(r.data_bytes);
  const Figures &r2 = r.reads2.f, &r3 = r.reads3.f, &im = r.import.f, &ex = r.exporting.f, &cp = r.copy.f;
  row("two reads (baseline)", r2.seconds, ged, r.records, r2.peak_mib, "");
  row("import passes 1-2", im.index_passes_seconds, ged, r.records, im.index_passes_peak_mib,
      ratio_text(im.index_passes_seconds, r2.seconds, "two reads", 2));
  row("three reads (baseline)", r3.seconds, ged, r.records, r3.peak_mib, "");
  row("whole import", im.seconds, ged, r.records, im.peak_mib, ratio_text(im.seconds, r3.seconds, "three reads", 2));
  row("record copy (baseline)", cp.seconds, dat, r.records, cp.peak_mib, "");
  row("whole export", ex.seconds, dat, r.records, ex.peak_mib, ratio_text(ex.seconds, cp.seconds, "record copy", 1.5));
  const Figures& pc = r.exporting_pc.f;
  row("export, PC characters", pc.seconds, dat, r.records, pc.peak_mib,
      ratio_text(pc.seconds, cp.seconds, "record copy", 1.5));
  const Figures& li = r.linked.f;
  row("linked export", li.seconds, dat, r.records, li.peak_mib, ratio_text(li.seconds, ex.seconds, "whole export", 2));
  if (r.cli_import.f.ok || r.cli_export.f.ok) {
    const Figures &ci = r.cli_import.f, &ce = r.cli_export.f, &cl = r.cli_linked.f;
    row("command-line import", ci.seconds, ged, r.records, ci.peak_mib,
        ratio_text(ci.seconds, r3.seconds, "three reads", 2));
    row("command-line export", ce.seconds, dat, r.records, ce.peak_mib,
        ratio_text(ce.seconds, cp.seconds, "record copy", 1.5));
    row("command-line linked", cl.seconds, dat, r.records, cl.peak_mib,
        ratio_text(cl.seconds, ce.seconds, "cli export", 2));
    std::printf("  command line: the program started as a child; its outputs %s the in-process run's\n",
                r.cli_same ? "have the sizes of" : "DIFFER IN SIZE FROM");
  }
  std::printf(
      "  memory: passes 1-2 %.1f MB (limit 150 MB at 1,000,000), whole import %.1f MB "
      "(limit 150 MB at 1,000,000), export %.1f MB (constant), linked export %.1f MB "
      "(limit 300 MB at 1,000,000)\n",
      im.index_passes_peak_mib, im.peak_mib, ex.peak_mib, li.peak_mib);
}

void print_growth(const std::vector<std::uint64_t>& sizes, const std::vector<SizeResult>& results) {
  if (sizes.size() < 2) return;
  std::printf("\nGrowth of the time (linear: the ratio of the sizes)\n  %-24s", "measurement");
  for (std::size_t i = 1; i < sizes.size(); ++i) {
    std::string head = grouped(sizes[i]) + "/" + grouped(sizes[i - 1]);
    std::printf(" %18s", head.c_str());
  }
  std::printf("\n");
  auto line = [&](const char* name, auto seconds_of) {
    std::printf("  %-24s", name);
    for (std::size_t i = 1; i < sizes.size(); ++i) {
      double a = seconds_of(results[i - 1]), b = seconds_of(results[i]);
      if (a > 0 && b > 0) {
        std::printf(" %8.1f (size %4.1f)", b / a, static_cast<double>(sizes[i]) / static_cast<double>(sizes[i - 1]));
      } else {
        std::printf(" %18s", "n/a");
      }
    }
    std::printf("\n");
  };
  line("two reads", [](const SizeResult& r) { return r.reads2.f.seconds; });
  line("import passes 1-2", [](const SizeResult& r) { return r.import.f.index_passes_seconds; });
  line("three reads", [](const SizeResult& r) { return r.reads3.f.seconds; });
  line("whole import", [](const SizeResult& r) { return r.import.f.seconds; });
  line("record copy", [](const SizeResult& r) { return r.copy.f.seconds; });
  line("whole export", [](const SizeResult& r) { return r.exporting.f.seconds; });
  line("export, PC characters", [](const SizeResult& r) { return r.exporting_pc.f.seconds; });
  line("command-line import", [](const SizeResult& r) { return r.cli_import.f.seconds; });
  line("command-line export", [](const SizeResult& r) { return r.cli_export.f.seconds; });
  line("linked export", [](const SizeResult& r) { return r.linked.f.seconds; });
  line("command-line linked", [](const SizeResult& r) { return r.cli_linked.f.seconds; });
}

// A sparse file: its size costs no disk space.
void measure_endless_line(const std::string& folder, double gb) {
  const fs::path file = fs::path(folder) / "endless.ged";
  const auto bytes = static_cast<std::uint64_t>(gb * 1e9);
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) throw std::runtime_error("cannot create endless.ged");
  std::fclose(out);
  fs::resize_file(file, bytes);
  Figures f = measure("endless", folder);
  fs::remove(file);
  if (!f.ok) throw std::runtime_error("the endless-line import failed");
  std::printf(
      "lum_bench: an import of %.1f GB of zero bytes without a line end ends with error 14 "
      "after %.4f s; peak memory %.1f MB\n",
      static_cast<double>(bytes) / 1e9, f.seconds, f.peak_mib);
}

void measure_long_lines(const std::string& folder, std::uint64_t count) {
  const fs::path file = fs::path(folder) / "long.ged";
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) throw std::runtime_error("cannot create long.ged");
  std::uint64_t long_lines = 0;
  const lum::bench::GeneratedFile generated =
      lum::bench::generate_long_lines_gedcom(count, std::size_t{1} << 20, out, long_lines);
  if (std::fclose(out) != 0) throw std::runtime_error("cannot write long.ged");
  Figures f = measure("long-lines", folder);
  for (const char* name : {"long.ged", "long.DAT"}) fs::remove(fs::path(folder) / name);
  if (!f.ok) throw std::runtime_error("the import of long lines failed");
  std::printf("lum_bench: an import of %" PRIu64 " lines of 1 MiB (%.1f MB, %" PRIu64
              " individuals) took %.3f s; "
              "peak memory %.1f MB (passes 1-2: %.1f MB)\n",
              long_lines, static_cast<double>(generated.bytes) / 1e6, generated.individuals, f.seconds, f.peak_mib,
              f.index_passes_peak_mib);
}

[[noreturn]] void usage() {
  std::fputs(
      "usage: lum_bench [--large] [--sizes n,n,...] [--repeat r] [--order file|random]\n"
      "                 [--folder dir] [--keep] [--binary lumconvert]\n"
      "       lum_bench --endless-line gb [--folder dir]\n"
      "       lum_bench --long-lines n [--folder dir]\n",
      stderr);
  std::exit(2);
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage();
      return argv[++i];
    };
    if (arg == "--large") {
      o.sizes = {10'000, 100'000, 1'000'000};
    } else if (arg == "--sizes") {
      o.sizes.clear();
      std::stringstream list(value());
      for (std::string item; std::getline(list, item, ',');) o.sizes.push_back(std::stoull(item));
      if (o.sizes.empty()) usage();
    } else if (arg == "--repeat") {
      o.repeat = std::max(1, std::stoi(value()));
    } else if (arg == "--order") {
      std::string order = value();
      if (order != "file" && order != "random") usage();
      o.random_order = order == "random";
    } else if (arg == "--folder") {
      o.folder = value();
    } else if (arg == "--keep") {
      o.keep = true;
    } else if (arg == "--binary") {
      o.binary = value();
    } else if (arg == "--endless-line") {
      o.endless_gb = std::stod(value());
      if (o.endless_gb <= 0) usage();
    } else if (arg == "--long-lines") {
      o.long_lines = std::stoull(value());
      if (o.long_lines == 0) usage();
    } else {
      usage();
    }
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--child") return child(argv[2], argv[3], argv[4]);
  Options options = parse(argc, argv);
  if (options.binary.empty()) {
    // The build puts the program one folder above this one.
    std::error_code error;
    fs::path beside = fs::read_symlink("/proc/self/exe", error).parent_path().parent_path() / "lumconvert";
    if (!error && fs::exists(beside)) options.binary = beside.string();
  } else {
    options.binary = fs::absolute(options.binary).string();
  }
  try {
    std::string folder = options.folder;
    if (folder.empty()) {
      const char* tmp = std::getenv("TMPDIR");
      std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lum-bench-XXXXXX";
      if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder");
      folder = pattern;
    } else {
      fs::create_directories(folder);
    }
    if (options.endless_gb > 0 || options.long_lines > 0) {
      if (options.endless_gb > 0) measure_endless_line(folder, options.endless_gb);
      if (options.long_lines > 0) measure_long_lines(folder, options.long_lines);
      if (options.folder.empty()) fs::remove_all(folder);
      return 0;
    }
    std::printf(
        "lum_bench: %u cores; records in %s order, CR LF, every 200th individual a record of "
        "over 100 lines; best of %d runs; MB/s of the GEDCOM file (import rows) or the data "
        "file (export rows), records/s of event records; folder %s\n",
        std::thread::hardware_concurrency(), options.random_order ? "random" : "file", options.repeat, folder.c_str());
    std::fflush(stdout);
    std::vector<SizeResult> results;
    for (std::uint64_t n : options.sizes) {
      results.push_back(run_size(options, folder, n));
      print_size(n, results.back());
      std::fflush(stdout);
    }
    print_growth(options.sizes, results);
    if (!options.keep && options.folder.empty()) fs::remove_all(folder);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lum_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
