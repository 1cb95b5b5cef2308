#!/usr/bin/env python3
# Writes docs/LOCATIONS.md from src/common/locations.h: run it from the project root after adding a
# location number (the comment beside each constant becomes its description).
import re,sys
src=open('src/common/locations.h').read()
out=["# Location numbers","",
"\"Unrecoverable error # N on line L\" names the error code N and the location L: the step of the",
"program at which the error arose. Each step that can fail has its own number, in blocks by part of",
"the program. Quote both numbers when you report a problem.","",
"| location | step | constant |","|---:|---|---|"]
block=None
for line in src.splitlines():
    m=re.match(r'// (.*), (\d+) to (\d+)',line)
    if m:
        out.append(f"| **{m.group(2)}–{m.group(3)}** | **{m.group(1)}** | |")
    m=re.match(r'inline constexpr Location (k\w+)\{(\d+)\};\s*(?://\s*(.*))?',line)
    if m:
        out.append(f"| {m.group(2)} | {m.group(3) or ''} | `{m.group(1)}` |")
out += ["", "Error codes are listed in the manual page, `man lumconvert`, under DIAGNOSTICS."]
open('docs/LOCATIONS.md','w').write("\n".join(out)+"\n")
