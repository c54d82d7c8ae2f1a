#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes a contact sheet of the fields of the level source (data/levels/kret.txt) as a PNG:
every field in its 21 x 23 frame, as the game centres it, numbered, a few to a row. A developer
step for looking at the set as a whole: python3 scripts/field_sheet.py SHEET.png [--cell N]
[--columns N] [--from N] [--to N]. Flat colours: wall grey, floor dark, object orange,
destination red, the You white; an object is not drawn on a destination (the source has none).
"""
import argparse
import os
import sys

from draw_art import write_rgb_png

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "..", "data", "levels", "kret.txt")
MAP_CHARS = set("#@+$*.-_ ")
COLOURS = {"#": (150, 150, 150), " ": (40, 32, 24), "$": (230, 150, 40), ".": (220, 40, 40),
           "@": (250, 250, 250), "!": (0, 0, 0)}
FRAME, BACK, TEXT = (90, 90, 200), (0, 0, 0), (255, 255, 120)
# A 3 x 5 font for the numbers.
DIGITS = ["111101101101111", "010110010010111", "111001111100111", "111001111001111",
          "101101111001001", "111100111001111", "111100111101111", "111001001001001",
          "111101111101111", "111101111001111"]


def levels(path):
    out, rows, title = [], [], ""
    for line in open(path).read().split("\n") + [""]:
        is_map = line and not line.startswith(";") and set(line) <= MAP_CHARS and "#" in line
        if is_map:
            rows.append(line.rstrip())
            continue
        if rows:
            out.append([rows, ""])
            rows = []
        if line.startswith("Title:") and out:
            out[-1][1] = line[6:].strip()
    return out


def placed(rows):
    """The field in the 21 x 23 area: floor the You reaches, walls, outside elsewhere; centred."""
    w = max(len(r) for r in rows)
    g = [list(r.ljust(w)) for r in rows]
    h = len(g)
    start = next((x, y) for y in range(h) for x in range(w) if g[y][x] in "@+")
    seen, stack = {start}, [start]
    while stack:
        x, y = stack.pop()
        for a, b in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
            if 0 <= a < w and 0 <= b < h and g[b][a] != "#" and (a, b) not in seen:
                seen.add((a, b))
                stack.append((a, b))
    cells = [["!"] * 21 for _ in range(23)]
    left, top = (21 - w) // 2, (23 - h) // 2
    for y in range(h):
        for x in range(w):
            ch = g[y][x]
            if ch == "#":
                cells[top + y][left + x] = "#"
            elif (x, y) in seen:
                cells[top + y][left + x] = {"-": " ", "_": " "}.get(ch, ch)
    return cells


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("sheet")
    parser.add_argument("--source", default=SOURCE)
    parser.add_argument("--cell", type=int, default=6, help="pixels a cell (default 6)")
    parser.add_argument("--columns", type=int, default=8)
    parser.add_argument("--from", dest="first", type=int, default=1)
    parser.add_argument("--to", dest="last", type=int, default=0)
    args = parser.parse_args()
    fields = levels(args.source)
    last = args.last or len(fields)
    chosen = list(enumerate(fields, 1))[args.first - 1:last]
    k, pad, label = args.cell, 4, 9
    fw, fh = 21 * k + 2 * pad, 23 * k + 2 * pad + label
    cols = min(args.columns, len(chosen))
    rows = (len(chosen) + cols - 1) // cols
    pixels = [[BACK] * (cols * fw) for _ in range(rows * fh)]
    for i, (number, (field, title)) in enumerate(chosen):
        ox, oy = (i % cols) * fw + pad, (i // cols) * fh + pad + label
        for x in range(-1, 21 * k + 1):
            pixels[oy - 1][ox + x] = pixels[oy + 23 * k][ox + x] = FRAME
        for y in range(-1, 23 * k + 1):
            pixels[oy + y][ox - 1] = pixels[oy + y][ox + 21 * k] = FRAME
        for r, line in enumerate(placed(field)):
            for c, ch in enumerate(line):
                for y in range(k):
                    for x in range(k):
                        colour = COLOURS[ch]
                        if ch in "$@" and (x in (0, k - 1) or y in (0, k - 1)):
                            colour = COLOURS[" "]
                        pixels[oy + r * k + y][ox + c * k + x] = colour
        for n, digit in enumerate(str(number)):
            for p, bit in enumerate(DIGITS[int(digit)]):
                if bit == "1":
                    y, x = p // 3, p % 3
                    pixels[oy - label + y + 1][ox + n * 4 + x] = TEXT
    write_rgb_png(args.sheet, pixels)
    print("%d fields on %s" % (len(chosen), args.sheet))


if __name__ == "__main__":
    sys.exit(main())
