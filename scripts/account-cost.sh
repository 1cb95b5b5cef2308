#!/bin/bash
# What the import's account of what did not fit costs: callgrind's count of
# instructions for the command-line import of one generated file, without
# the account (-q), counting for the summary line, and writing a report.
# Instructions, not seconds, so the figures are the same on a busy machine.
# --before BINARY also counts that program's -q import (an earlier build,
# one from before the account, say) and each figure's part over it.
#
#   scripts/account-cost.sh [--binary build/lumconvert] [--gedgen build/bench/lum_gedgen] [-n 20000]
#                           [--before BINARY]
set -euo pipefail

binary=build/lumconvert
gedgen=build/bench/lum_gedgen
individuals=20000
before=
while [ $# -gt 0 ]; do
  case "$1" in
    --binary) binary=$2; shift 2 ;;
    --gedgen) gedgen=$2; shift 2 ;;
    -n) individuals=$2; shift 2 ;;
    --before) before=$2; shift 2 ;;
    *) echo "usage: $0 [--binary FILE] [--gedgen FILE] [-n individuals] [--before FILE]" >&2; exit 2 ;;
  esac
done
command -v valgrind >/dev/null || { echo "$0: needs valgrind (apt-get install valgrind)" >&2; exit 1; }
for program in "$binary" "$gedgen" ${before:+"$before"}; do
  [ -x "$program" ] || { echo "$0: $program is not built (make, then make bench)" >&2; exit 1; }
done
binary=$(realpath "$binary")
gedgen=$(realpath "$gedgen")
[ -z "$before" ] || before=$(realpath "$before")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$gedgen" -n "$individuals" -o bench.ged >/dev/null 2>&1
lines=$(wc -l <bench.ged)

# Instructions of one run, in millions.
instructions() {
  local program=$1
  shift
  rm -f out.DAT out.DAT~ report.csv report.csv~
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$program" "$@" >/dev/null 2>callgrind.err
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' callgrind.err
}

quiet=$(instructions "$binary" -q import bench.ged out.DAT)
counting=$(instructions "$binary" import bench.ged out.DAT)
report=$(instructions "$binary" import --report report.csv bench.ged out.DAT)
report_bytes=$(wc -c <report.csv)
earlier=
[ -z "$before" ] || earlier=$(instructions "$before" -q import bench.ged out.DAT)

printf 'callgrind instructions, command-line import of %s individuals (%s lines; a report of %s bytes)\n' \
  "$individuals" "$lines" "$report_bytes"
# A row: what was run, its instructions, per line, and its part over -q
# (and over the earlier program's -q import, with the goal for that).
row() {
  awk -v what="$1" -v n="$2" -v quiet="$quiet" -v earlier="$earlier" -v lines="$lines" -v goal="$3" 'BEGIN {
    printf "  %-30s %8.1f M  %6.0f per line", what, n / 1e6, n / lines
    if (goal != "") {
      printf "  %+6.1f %% over -q", (n - quiet) * 100 / quiet
      if (earlier != "") printf ", %+6.1f %% over the earlier import (goal %s)", (n - earlier) * 100 / earlier, goal
    }
    printf "\n" }'
}
[ -z "$earlier" ] || row "earlier program's -q import" "$earlier" ""
row "-q import (no account)" "$quiet" ""
row "import (the summary's counts)" "$counting" "+5 %"
row "import --report" "$report" "+15 %"
