#!/usr/bin/env bash
# Runs lumconvert in an 80x25 tmux pane and captures the screens that the
# README shows: the title screen, the main menu, the end of an import of
# examples/family.ged and the end of the export of its data file.
#
#   scripts/capture-screens.sh [--binary PATH] --out FOLDER
#       writes title.txt, menu.txt, import.txt, export.txt (each screen in a
#       frame of 80x25) and family.GED (the exported file) into FOLDER
#   scripts/capture-screens.sh [--binary PATH] --update-readme
#       replaces the captures in README.md with fresh ones
#
# The program runs in a temporary folder that holds a copy of examples/, so
# nothing is written into the repository. No screen shows today's date, so
# the captures are the same on every run.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
binary="$root/build/lumconvert"
out=""
update_readme=no

while [[ $# -gt 0 ]]; do
  case "$1" in
    --binary) binary=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --update-readme) update_readme=yes; shift ;;
    *) echo "usage: $0 [--binary PATH] (--out FOLDER | --update-readme)" >&2; exit 2 ;;
  esac
done
if [[ -z "$out" && "$update_readme" == no ]]; then
  echo "usage: $0 [--binary PATH] (--out FOLDER | --update-readme)" >&2
  exit 2
fi
command -v tmux >/dev/null || { echo "$0: tmux is not installed" >&2; exit 3; }
[[ -x "$binary" ]] || { echo "$0: no program at $binary (run make first)" >&2; exit 2; }
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")

work=$(mktemp -d "${TMPDIR:-/tmp}/lumconvert-capture-XXXXXX")
socket="$work/tmux.sock"
trap 'tmux -S "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/run/examples" "$work/captures"
cp "$root/examples/family.ged" "$work/run/examples/"
[[ -n "$out" ]] && mkdir -p "$out"

cat >"$work/tmux.conf" <<'EOF'
set -s escape-time 0
set -g status off
set -g remain-on-exit on
EOF

t() { tmux -S "$socket" "$@"; }

# The pane's 25 rows as tmux shows them (trailing blanks dropped).
screen() { t capture-pane -p -t run; }

# Waits until the screen shows the text and has stopped changing.
wait_for() {
  local text=$1 previous="" current
  for _ in $(seq 200); do
    current=$(screen)
    if [[ "$current" == *"$text"* && "$current" == "$previous" ]]; then return 0; fi
    previous=$current
    sleep 0.05
  done
  echo "$0: the screen never showed \"$text\":" >&2
  screen >&2
  exit 1
}

# The current screen in a frame of 80 columns by 25 rows.
capture() {
  local name=$1
  {
    printf '+%s+\n' "$(printf '%080d' 0 | tr 0 -)"
    screen | head -n 25 | awk '{ printf "|%-80s|\n", $0 } END { for (i = NR; i < 25; i++) printf "|%80s|\n", "" }'
    printf '+%s+\n' "$(printf '%080d' 0 | tr 0 -)"
  } >"$work/captures/$name.txt"
}

typed() { t send-keys -t run -l "$1"; t send-keys -t run Enter; }

# tmux does not always learn the exit status of a pane's command, so the
# pane's shell writes it down.
t -f "$work/tmux.conf" new-session -d -s run -x 80 -y 25 \
  "cd '$work/run' && env TERM=xterm-256color LANG=C.UTF-8 ASAN_OPTIONS=detect_leaks=0 '$binary'; echo \$? >'$work/status'"

wait_for "Press any key to continue"
capture title
t send-keys -t run x
wait_for "Please enter selection:"
capture menu

t send-keys -t run 1
wait_for "Enter GEDCOM file name:"
typed 'examples\family'
wait_for "Enter name for LUM Data file:"
typed family
wait_for "Press any key to return to Main Menu"
capture import
t send-keys -t run x
wait_for "Please enter selection:"

t send-keys -t run 2
wait_for "Enter LUM Data file name:"
typed family
wait_for "Enter name for GEDCOM file:"
typed family
wait_for "Press any key to return to Main Menu"
capture export
t send-keys -t run x
wait_for "Please enter selection:"
t send-keys -t run 0

for _ in $(seq 200); do
  [[ -s "$work/status" ]] && break
  sleep 0.05
done
status=$(cat "$work/status" 2>/dev/null || true)
if [[ "$status" != 0 ]]; then
  echo "$0: the program did not end with status 0 (status: ${status:-none})" >&2
  exit 1
fi

if [[ -n "$out" ]]; then
  cp "$work/captures/"*.txt "$out/"
  cp "$work/run/family.GED" "$out/"
fi

if [[ "$update_readme" == yes ]]; then
  # Each capture stands in README.md as a fenced block right after a line
  # "<!-- capture: NAME -->"; the block is replaced whole.
  awk -v captures="$work/captures" '
    function emit(name,   line, file) {
      file = captures "/" name ".txt"
      print "```text"
      while ((getline line < file) > 0) print line
      close(file)
      print "```"
    }
    state == "opening" {
      if ($0 ~ /^```/) { state = "inside"; next }
      state = ""
    }
    state == "inside" { if ($0 == "```") state = ""; next }
    /^<!-- capture: [a-z]+ -->$/ {
      print
      emit($3)
      state = "opening"
      next
    }
    { print }
  ' "$root/README.md" >"$work/README.md"
  cp "$work/README.md" "$root/README.md"
  echo "README.md: captures updated"
fi
