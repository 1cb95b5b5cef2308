#!/usr/bin/env python3
"""Writes docs/BENCHMARKS.md from what lum_bench prints.

The document's figures are one run's, of the program as it is, so that they
never disagree with each other or with what the benchmark prints today.

    scripts/write-benchmarks.py [--bench PATH] [--from FILE] [--out FILE] [LUM_BENCH_ARGS...]

--bench   the lum_bench to run (default: build/bench/lum_bench)
--from    read a saved lum_bench output instead of running it ("-": standard input)
--out     where to write the document (default: docs/BENCHMARKS.md; "-": standard output)
Further arguments go to lum_bench (for instance --sizes 10000,100000 --repeat 3).
"""

import argparse
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

INTRO = """\
# Benchmarks

<!-- Written by scripts/write-benchmarks.py from lum_bench's output; run it again
     instead of editing the figures. -->

```sh
make bench                          # 10,000 and 100,000 individuals
make bench BENCH_ARGS=--large       # also 1,000,000 (about 2 GB in a temporary folder)
make bench-doc                      # runs the benchmark and writes this document from what it prints
./build/bench/lum_bench --sizes 50000,500000 --repeat 3 --order file --keep
```

`lum_bench` writes a synthetic GEDCOM file for each size (records in random order, so references
point far backwards and forwards; every 200th person a record of over 100 lines) and measures, side
by side and each in a process of its own: the whole import through the program (screen model, a
keyboard that never has a key, real files), passes 1–2 alone, the export of the data file the import
wrote, the export of the same file in the PC character set, the linked export, the same three
conversions run as commands of the built program, and the baselines: plain 64 KiB buffered reads of
the GEDCOM file, two and three times, and a plain record-by-record copy of the data file writing as
many bytes as the export. It prints wall time, MB/s, records/s, peak memory and each ratio against
its goal, then how the time grows with the size. The figures are for reading only; nothing fails on
them.

- `./build/bench/lum_bench --endless-line 5` imports a sparse 5 GB file of zero bytes without a line
  end and prints how soon error 14 ends it, and the peak memory.
- `./build/bench/lum_bench --long-lines 400` imports a file of at least 400 lines of 1 MiB and prints
  its time and peak memory.
- `./build/bench/lum_gedgen -n N [--seed S] [--order file|random] [--line-end crlf|lf|cr]
  [--long-every K] [-o FILE]` writes a test file on its own (`lum_gedgen --long-lines N [-o FILE]`
  the file of long lines); the same options give the same bytes.

How the figures came to be what they are is told in the CHANGELOG and the commits.
"""


def parse(text):
    """The machine line and, for each size, its file line and its rows."""
    machine = ""
    sizes = []
    for line in text.splitlines():
        if line.startswith("lum_bench: ") and "cores" in line:
            # The folder is this run's own and says nothing of the figures.
            machine = re.sub(r"; folder .*$", "", line[len("lum_bench: "):])
        elif line.startswith("N = "):
            sizes.append({"title": line[4:].strip(), "file": "", "rows": []})
        elif sizes and line.startswith("  bench.ged "):
            sizes[-1]["file"] = line.strip()
        elif sizes and line.startswith("  ") and not line.startswith("  measurement"):
            name, rest = line[2:26].strip(), line[26:].split()
            if not rest or line.startswith(("  command line:", "  memory:")):
                continue
            if rest[0] == "n/a":
                sizes[-1]["rows"].append((name, "n/a"))
                continue
            seconds, _mbs, _records, peak = rest[:4]
            cell = f"{float(seconds):.3f} s, {peak} MB"
            ratio = " ".join(rest[4:]).replace(" x ", " × ")
            if ratio:
                cell += ", " + ratio
            sizes[-1]["rows"].append((name, cell))
        elif line.startswith("Growth"):
            break
    if not sizes:
        raise SystemExit("write-benchmarks: no sizes in lum_bench's output")
    return machine, sizes


def document(machine, sizes):
    names = []
    for size in sizes:
        for name, _ in size["rows"]:
            if name not in names:
                names.append(name)
    heads = [size["title"].split(" individuals")[0] + " individuals" for size in sizes]
    out = [INTRO, "## Today's figures", ""]
    out.append(f"One run of `lum_bench` ({machine}). Each cell: wall time, peak memory and, for a "
               "conversion, its ratio to its baseline and goal.")
    out.append("")
    out.append("| measurement | " + " | ".join(heads) + " |")
    out.append("|---|" + "---|" * len(heads))
    for name in names:
        cells = [dict(size["rows"]).get(name, "") for size in sizes]
        out.append(f"| {name} | " + " | ".join(cells) + " |")
    out.append("")
    for head, size in zip(heads, sizes):
        out.append(f"- {head}: {size['file']}")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bench", default=str(ROOT / "build/bench/lum_bench"))
    parser.add_argument("--from", dest="source")
    parser.add_argument("--out", default=str(ROOT / "docs/BENCHMARKS.md"))
    options, bench_args = parser.parse_known_args()
    if options.source == "-":
        text = sys.stdin.read()
    elif options.source:
        text = Path(options.source).read_text()
    else:
        text = subprocess.run([options.bench, *bench_args], check=True, stdout=subprocess.PIPE,
                              text=True).stdout
    result = document(*parse(text))
    if options.out == "-":
        sys.stdout.write(result)
    else:
        Path(options.out).write_text(result)
        print(f"{options.out}: written")


if __name__ == "__main__":
    main()
