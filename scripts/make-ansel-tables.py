#!/usr/bin/env python3
"""Prints the C++ tables of src/platform/ansel_tables.inc: the ANSEL bytes as
code points, and the Unicode data that puts the decoded text in normalisation
form C (the combining classes of ANSEL's marks and every canonical composition
whose second character is one of them). Run it with the ANSEL table's path:

    scripts/make-ansel-tables.py ansel.tsv > src/platform/ansel_tables.inc
"""
import sys
import unicodedata

rows = [line.rstrip('\n').split('\t') for line in open(sys.argv[1], encoding='utf-8') if line.startswith('0x')]
chars = {int(r[0], 16): int(r[1][2:], 16) for r in rows if r[2] == 'char'}
marks = {int(r[0], 16): int(r[1][2:], 16) for r in rows if r[2] == 'mark'}

# The bases that decompose (O, U with horn) bring U+031B along.
decompositions = {}
for code in chars.values():
    d = unicodedata.decomposition(chr(code))
    if d and not d.startswith('<'):
        decompositions[code] = [int(x, 16) for x in d.split()]
nonstarters = set(marks.values()) | {c for parts in decompositions.values() for c in parts[1:]}

compositions = []
for code in range(0x110000):
    d = unicodedata.decomposition(chr(code))
    if not d or d.startswith('<'):
        continue
    parts = [int(x, 16) for x in d.split()]
    if len(parts) == 2 and parts[1] in nonstarters and unicodedata.normalize('NFC', chr(code)) == chr(code):
        compositions.append((parts[0], parts[1], code))
compositions.sort()

print('// Made by scripts/make-ansel-tables.py from the ANSEL table and Unicode %s.' % unicodedata.unidata_version)
print('// kind: 0 undefined, 1 a character, 2 a combining mark (ANSEL puts it before its base).')
print('constexpr AnselByte kAnselHigh[128] = {')
for byte in range(0x80, 0x100):
    if byte in chars:
        print('    {0x%04X, 1},  // 0x%02X' % (chars[byte], byte))
    elif byte in marks:
        print('    {0x%04X, 2},  // 0x%02X' % (marks[byte], byte))
    else:
        print('    {0xFFFD, 0},  // 0x%02X' % byte)
print('};')
print()
print('constexpr Decomposition kDecompositions[] = {')
for code, parts in sorted(decompositions.items()):
    print('    {0x%04X, 0x%04X, 0x%04X},' % (code, parts[0], parts[1]))
print('};')
print()
print('constexpr CombiningClass kCombiningClasses[] = {')
for code in sorted(nonstarters):
    print('    {0x%04X, %d},' % (code, unicodedata.combining(chr(code))))
print('};')
print()
print('constexpr Composition kCompositions[] = {')
for first, second, code in compositions:
    print('    {0x%04X, 0x%04X, 0x%04X},' % (first, second, code))
print('};')
