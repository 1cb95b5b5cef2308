#!/usr/bin/env bash
# The Windows program under Wine, held against the Linux program:
#   (b) the command line on every real GEDCOM file and on generated trees:
#       import, export, export --linked and show, their outputs, messages
#       and exit statuses equal to the Linux program's, byte for byte;
#   (c) the command line's error cases: a missing folder, a name too long,
#       an output that is an input (in another case too), a held lock;
#   (d) a journey through the menu in Wine's console in tmux, at 80 x 25,
#       its screens and files held against the Linux program's (the test
#       WindowsMenu of the Linux build's lum_e2e_tests);
#   (a) the in-process unit tests built for Windows, when given;
#   and the .zip, when given: its files, and its program needing no DLL
#   beyond Windows' own.
# The system's own words in a message differ between the systems and are
# left out of the comparison; everything else of the message is compared.
#
#   wine-tests.sh --linux lumconvert --windows lumconvert.exe
#                 --hold-lock lum_hold_folder_lock.exe --gedgen lum_gedgen
#                 --e2e-tests lum_e2e_tests --prefix WINEPREFIX
#                 [--unit-tests lum_tests.exe] [--zip ZIP] [--real FOLDER]
set -euo pipefail

linux= windows= hold_lock= gedgen= e2e= unit= zip= prefix= real=
while [ $# -gt 0 ]; do
  case "$1" in
    --linux) linux=$(realpath "$2"); shift 2 ;;
    --windows) windows=$(realpath "$2"); shift 2 ;;
    --hold-lock) hold_lock=$(realpath "$2"); shift 2 ;;
    --gedgen) gedgen=$(realpath "$2"); shift 2 ;;
    --e2e-tests) e2e=$(realpath "$2"); shift 2 ;;
    --unit-tests) unit=$(realpath "$2"); shift 2 ;;
    --zip) zip=$(realpath "$2"); shift 2 ;;
    --prefix) prefix=$(realpath -m "$2"); shift 2 ;;
    --real) real=$2; shift 2 ;;
    *) echo "wine-tests.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [ -z "$linux" ] || [ -z "$windows" ] || [ -z "$hold_lock" ] || [ -z "$gedgen" ] || [ -z "$e2e" ] ||
   [ -z "$prefix" ]; then
  echo "usage: wine-tests.sh --linux B --windows E --hold-lock E --gedgen B --e2e-tests B --prefix P" \
       "[--unit-tests E] [--zip ZIP] [--real FOLDER]" >&2
  exit 2
fi
command -v wine >/dev/null || { echo "wine-tests.sh: wine is not installed (apt-get install wine)" >&2; exit 1; }

# Wine's prefix lives where it is told (the build folder), so that a run
# changes nothing else; names beyond ASCII reach the program as they are.
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
work=$(mktemp -d "${TMPDIR:-/tmp}/lum-wine-XXXXXX")
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== making Wine's prefix"
  wineboot -i >/dev/null 2>&1
fi
# One server for every run, so that each start is quick.
# (A server that is running already, of an earlier run, serves this one.)
wineserver -p 30 >/dev/null 2>&1 || true

# Cases run side by side in subshells: each failure is a line of a file.
fail() {
  echo "FAIL: $*"
  echo "$*" >>"$work/failures"
}

# The system's words in a failure's line, and Wine's trace lines.
mask() { sed -E 's/: cannot ([a-z ]+): [^;]*/: cannot \1: (reason)/' "$1"; }

# run SIDE CASE NAME [ARGUMENTS...]: the program of SIDE (linux or windows)
# in the case's folder; its standard output, standard error and exit status
# go beside the folder as NAME.out, NAME.err and NAME.status. Standard input
# is NAME.in when the case has one.
run() {
  local side=$1 case_dir=$2 name=$3
  shift 3
  local folder=$work/$side/$case_dir
  local input=/dev/null
  [ -f "$folder.$name.in" ] && input=$folder.$name.in
  local status=0
  if [ "$side" = linux ]; then
    (cd "$folder" && "$linux" "$@" <"$input" >"$folder.$name.out" 2>"$folder.$name.err") || status=$?
  else
    (cd "$folder" && wine "$windows" "$@" <"$input" >"$folder.$name.out" 2>"$folder.$name.err") || status=$?
  fi
  echo "$status" >"$folder.$name.status"
}

# A case's folder on both sides, with the files given copied in.
make_case() {
  local case_dir=$1
  shift
  for side in linux windows; do
    mkdir -p "$work/$side/$case_dir"
    for f in "$@"; do cp "$f" "$work/$side/$case_dir/"; done
  done
}

# Both sides' folders and their runs' results must be equal, the lock
# files aside.
compare_case() {
  local case_dir=$1 l=$work/linux/$1 w=$work/windows/$1
  if ! diff -r -x .lumconvert.lock "$l" "$w" >"$work/diff" 2>&1; then
    fail "$case_dir: the folders differ"; head -20 "$work/diff"
  fi
  for result in "$l".*.status; do
    local name=${result#"$l."}
    name=${name%.status}
    cmp -s "$l.$name.status" "$w.$name.status" ||
      fail "$case_dir $name: exit status $(cat "$l.$name.status") on Linux, $(cat "$w.$name.status") on Windows"
    cmp -s "$l.$name.out" "$w.$name.out" || fail "$case_dir $name: standard output differs"
    if ! diff <(mask "$l.$name.err") <(mask "$w.$name.err") >"$work/diff"; then
      fail "$case_dir $name: standard error differs"; cat "$work/diff"
    fi
  done
}

# (b) A GEDCOM file through every command, on both sides. The import runs
# twice, so that the second publishes over the first and keeps it as NAME~;
# "-" reads standard input and writes standard output.
conversions() {
  local side=$1 case_dir=$2 gedcom=$3
  run "$side" "$case_dir" 1-import import "$gedcom" tree.DAT
  run "$side" "$case_dir" 2-import-again import "$gedcom" tree.DAT
  run "$side" "$case_dir" 3-export export tree.DAT tree.GED
  run "$side" "$case_dir" 4-linked export --linked tree.DAT linked.GED
  run "$side" "$case_dir" 5-show show tree.DAT
  run "$side" "$case_dir" 6-export-out export tree.DAT -
  run "$side" "$case_dir" 7-import-in import - piped.DAT
}

conversion_case() {
  local case_dir=$1 file=$2
  make_case "$case_dir" "$file"
  for side in linux windows; do
    cp "$file" "$work/$side/$case_dir.7-import-in.in"
    conversions "$side" "$case_dir" "$(basename "$file")" &
  done
  wait
  compare_case "$case_dir"
}

echo "== (b) the command line on real and generated files"
cases=0
if [ -n "$real" ] && [ -d "$real" ]; then
  for file in "$real"/*; do
    case "$file" in *.ged | *.GED) ;; *) continue ;; esac
    conversion_case "real-$(basename "$file")" "$file" &
    cases=$((cases + 1))
  done
else
  echo "(no real GEDCOM files: their folder is missing)"
fi
mkdir -p "$work/generated"
"$gedgen" -n 3000 --seed 7 -o "$work/generated/generated.ged" >/dev/null 2>&1
"$gedgen" -n 2000 --seed 11 --order random --line-end lf -o "$work/generated/random.ged" >/dev/null 2>&1
"$gedgen" -n 500 --seed 3 --long-every 50 --line-end cr -o "$work/generated/long.ged" >/dev/null 2>&1
# A name beyond ASCII: UTF-16 on the command line, UTF-16 at the file system.
cp "$work/generated/generated.ged" "$work/generated/Müller-Ærø.ged"
for file in "$work"/generated/*.ged; do
  conversion_case "generated-$(basename "$file")" "$file" &
  cases=$((cases + 1))
done
wait
echo "== (b) $cases files converted on both sides"

echo "== (c) the command line's error cases"
sample=$work/generated/generated.ged
error_case() {
  local case_dir=$1
  shift
  make_case "$case_dir" "$sample"
  for side in linux windows; do run "$side" "$case_dir" 1-run "$@" & done
  wait
  compare_case "$case_dir"
}
error_case missing-folder import generated.ged nofolder/tree.DAT &
error_case missing-input import nothing.ged tree.DAT &
error_case name-too-long import generated.ged "$(printf 'n%.0s' $(seq 300)).DAT" &
error_case output-is-input import generated.ged generated.ged &
error_case export-output-is-input export generated.ged generated.ged &
error_case not-a-data-file export generated.ged out.GED &
wait

# Windows only: a name that differs in case names the same file, so the
# output is the input; the Linux program's message for the same name is
# the one expected.
make_case case-of-names "$sample"
run linux case-of-names 1-run import generated.ged generated.ged
run windows case-of-names 1-run import generated.ged GENERATED.GED
expected=$(sed "s/^lumconvert: generated.ged:/lumconvert: GENERATED.GED:/" "$work/linux/case-of-names.1-run.err")
[ "$(cat "$work/windows/case-of-names.1-run.err")" = "$expected" ] ||
  fail "case-of-names: $(cat "$work/windows/case-of-names.1-run.err")"
[ "$(cat "$work/windows/case-of-names.1-run.status")" = 1 ] || fail "case-of-names: exit status"
cmp -s "$sample" "$work/windows/case-of-names/generated.ged" || fail "case-of-names: the input was changed"
# "c:\folder\name" and "c:/folder/name" name one file: Wine's Z: is the root.
make_case separators "$sample"
windows_folder="Z:$(echo "$work/windows/separators" | tr / '\\')"
run windows separators 1-backslashes import "$windows_folder\\generated.ged" "$windows_folder\\tree.DAT"
run windows separators 2-slashes export "Z:$work/windows/separators/tree.DAT" "Z:$work/windows/separators/tree.GED"
for name in 1-backslashes 2-slashes; do
  [ "$(cat "$work/windows/separators.$name.status")" = 0 ] ||
    fail "separators $name: $(cat "$work/windows/separators.$name.err")"
done
[ -f "$work/windows/separators/tree.GED" ] || fail "separators: no tree.GED"

# A held lock: another program holds the output's folder.
make_case held-lock "$sample"
mkfifo "$work/holder.in"
(cd "$work/windows/held-lock" && wine "$hold_lock" . <"$work/holder.in" >"$work/holder.out" 2>&1) &
holder=$!
exec {holder_in}>"$work/holder.in"
for _ in $(seq 300); do
  grep -q held "$work/holder.out" 2>/dev/null && break
  sleep 0.1
done
if grep -q held "$work/holder.out"; then
  run windows held-lock 1-run import generated.ged tree.DAT
  # The Linux program's words for its folder held: util-linux's flock holds
  # it as the program locks it there (the folder itself) while it runs.
  if command -v flock >/dev/null; then
    (cd "$work/linux/held-lock" && flock . "$linux" import generated.ged tree.DAT \
      >"$work/linux/held-lock.1-run.out" 2>"$work/linux/held-lock.1-run.err") || true
    cmp -s "$work/linux/held-lock.1-run.err" "$work/windows/held-lock.1-run.err" ||
      fail "held-lock: Linux said $(cat "$work/linux/held-lock.1-run.err"), Windows $(cat "$work/windows/held-lock.1-run.err")"
  else
    grep -q "^lumconvert: another conversion is writing into the current folder" "$work/windows/held-lock.1-run.err" ||
      fail "held-lock: $(cat "$work/windows/held-lock.1-run.err")"
  fi
  [ "$(cat "$work/windows/held-lock.1-run.status")" = 1 ] || fail "held-lock: exit status"
  [ ! -e "$work/windows/held-lock/tree.DAT" ] || fail "held-lock: a data file was made"
else
  fail "held-lock: the holder did not take the lock: $(cat "$work/holder.out")"
fi
exec {holder_in}>&-
wait "$holder" || true
# Free again, the folder takes the conversion.
run windows held-lock 2-run import generated.ged tree.DAT
[ "$(cat "$work/windows/held-lock.2-run.status")" = 0 ] || fail "held-lock: not free after the holder ended"

echo "== (d) the menu in Wine's console"
LUM_WINDOWS_PROGRAM=$windows "$e2e" --gtest_filter='WindowsMenu.*:WindowsConsole.*' >"$work/menu.log" 2>&1 ||
  { cat "$work/menu.log"; fail "the menu's journey"; }
grep -q '^\[  PASSED  \] 4 tests' "$work/menu.log" || { cat "$work/menu.log"; fail "the menu's journey did not run"; }

if [ -n "$unit" ]; then
  echo "== (a) the unit tests built for Windows"
  (cd "$work" && wine "$unit" --gtest_brief=1 >"$work/unit.log" 2>&1) || { cat "$work/unit.log"; fail "unit tests"; }
  tail -3 "$work/unit.log"
fi

if [ -n "$zip" ]; then
  echo "== the .zip"
  mkdir "$work/zip"
  (cd "$work/zip" && cmake -E tar xf "$zip")
  top=$(basename "$zip" .zip)
  listed=$(cd "$work/zip" && find . -type f | sort | tr '\n' ' ')
  [ "$listed" = "./$top/CHANGELOG.md ./$top/LICENSE ./$top/README.md ./$top/lumconvert.exe " ] ||
    fail "the .zip holds: $listed"
  if command -v x86_64-w64-mingw32-objdump >/dev/null; then
    dlls=$(x86_64-w64-mingw32-objdump -p "$work/zip/$top/lumconvert.exe" | sed -n 's/^\tDLL Name: //p' | sort |
           tr '\n' ' ')
    [ "$dlls" = "KERNEL32.dll SHELL32.dll msvcrt.dll " ] || fail "the program needs the DLLs $dlls"
  fi
  (cd "$work/zip" && wine "$top/lumconvert.exe" --help >"$work/zip.help" 2>&1) || fail "the .zip's program does not run"
  cmp -s "$work/zip.help" <("$linux" --help 2>&1) || fail "the .zip's program's help differs"
fi

if [ -s "$work/failures" ]; then
  echo "wine-tests.sh: $(wc -l <"$work/failures") failures"
  exit 1
fi
echo "== Windows program under Wine: passed"
