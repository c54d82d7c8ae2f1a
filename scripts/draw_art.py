#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the seven tiles of the four graphics sets (data/images/set<N>.pix) and the lower part of
the logo (data/images/kretlogo.pix: the mole on its hill, below the letters).

Developer step, not part of the build: run it after changing a drawing below, then look at the
sheet it writes (--sheet FILE.png: every set at 1:1 and 2x, alone and as a small field; the logo
in the default palette).

Each set is built from the same plan, so that the pieces read the same way in every set:
  floor        a toned, dithered ground, never plain black
  destination  the floor with a marker: bright corner brackets and a centre mark
  object       a bright body that covers most of the cell
  object on a destination  the body in its "done" colours, brighter, with the brackets showing
  You on a destination     the You over the destination, outlined in the marker's colour
The You sprites and some walls are kept from the existing pictures (read from the .pix files).
"""
import argparse
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
IMAGES = os.path.join(HERE, "..", "data", "images")

# The 16 default colours of the graphics screen.
RGB = [
    (0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
    (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85),
    (85, 255, 255), (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255)]
NAMES = ["floor", "you", "you_on_destination", "object", "object_on_destination",
         "destination", "wall"]
BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def luma(c):
    r, g, b = RGB[c]
    return 0.299 * r + 0.587 * g + 0.114 * b


def blank(c=0):
    return [[c] * 20 for _ in range(20)]


def copy(t):
    return [row[:] for row in t]


def read_parts(path):
    parts, cur = {}, None
    for line in open(path):
        line = line.strip()
        if line.startswith("part"):
            cur = line.split()[5]
            parts[cur] = []
        elif cur and line and not line.startswith("#") and len(parts[cur]) < 20:
            parts[cur].append([int(ch, 16) for ch in line])
    return parts


def sprite_mask(tile, floor, zero_is_clear):
    """Pixels of a piece drawn over the floor: all but the background reachable from the edge."""
    def clear(x, y):
        return tile[y][x] == floor[y][x] or (zero_is_clear and tile[y][x] == 0)
    outside = [[False] * 20 for _ in range(20)]
    stack = [(x, y) for x in range(20) for y in (0, 19)] + [(x, y) for y in range(20) for x in (0, 19)]
    while stack:
        x, y = stack.pop()
        if not (0 <= x < 20 and 0 <= y < 20) or outside[y][x] or not clear(x, y):
            continue
        outside[y][x] = True
        stack += [(x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)]
    return [[not outside[y][x] for x in range(20)] for y in range(20)]


def overlay(base, tile, mask):
    out = copy(base)
    for y in range(20):
        for x in range(20):
            if mask[y][x]:
                out[y][x] = tile[y][x]
    return out


def halo(base, mask, colour):
    """A one-pixel outline in colour around the masked piece (the cells next to it)."""
    out = copy(base)
    for y in range(20):
        for x in range(20):
            if mask[y][x]:
                continue
            if any(0 <= x + dx < 20 and 0 <= y + dy < 20 and mask[y + dy][x + dx]
                   for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                out[y][x] = colour
    return out


def dither(tile, colour, share, x0=0, y0=0, x1=19, y1=19, phase=0):
    """Ordered dither: colour on about share (0..1) of the pixels of the rectangle."""
    limit = round(share * 16)
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            if BAYER[(y + phase) % 4][(x + phase) % 4] < limit:
                tile[y][x] = colour


def specks(tile, colour, points):
    for x, y in points:
        tile[y][x] = colour


def rect(tile, x0, y0, x1, y1, colour, fill=False):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            if fill or x in (x0, x1) or y in (y0, y1):
                tile[y][x] = colour


def brackets(tile, colour, arm=6, thick=2, inset=0):
    a, b = inset, 19 - inset
    for i in range(arm):
        for t in range(thick):
            for (x, y) in ((a + i, a + t), (a + t, a + i), (b - i, a + t), (b - t, a + i),
                           (a + i, b - t), (a + t, b - i), (b - i, b - t), (b - t, b - i)):
                tile[y][x] = colour


def disc(tile, cx, cy, r, colour, ry=None):
    ry = r if ry is None else ry
    for y in range(20):
        for x in range(20):
            if ((x - cx) / r) ** 2 + ((y - cy) / ry) ** 2 <= 1.0:
                tile[y][x] = colour


def ring(tile, cx, cy, r, width, colour):
    for y in range(20):
        for x in range(20):
            d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
            if r - width < d <= r:
                tile[y][x] = colour


def diamond(tile, cx, cy, r, colour, hollow=0):
    for y in range(20):
        for x in range(20):
            d = abs(x - cx) + abs(y - cy)
            if hollow < d <= r if hollow else d <= r:
                tile[y][x] = colour


# ---------------------------------------------------------------------------------------------
# Set 1, the burrow: grey brick walls, the mole, wooden crates, red marks.

def crate(body, frame, brace, shade, size):
    """A crate of size x size pixels, centred, on a clear (-1) background."""
    t = blank(-1)
    a = (20 - size) // 2
    b = a + size - 1
    rect(t, a, a, b, b, 0)
    rect(t, a + 1, a + 1, b - 1, b - 1, frame, fill=True)
    rect(t, a + 3, a + 3, b - 3, b - 3, body, fill=True)
    for i in range(a + 3, b - 2):
        t[i][b - 3 - (i - a - 3)] = brace
        if b - 2 - (i - a - 3) <= b - 3:
            t[i][b - 2 - (i - a - 3)] = shade
    for i in range(a + 1, b):
        t[b - 1][i] = shade
        t[i][b - 1] = shade
    return t


def put(base, piece):
    out = copy(base)
    for y in range(20):
        for x in range(20):
            if piece[y][x] >= 0:
                out[y][x] = piece[y][x]
    return out


def mask_of(piece):
    return [[piece[y][x] >= 0 for x in range(20)] for y in range(20)]


def set1(old):
    floor = blank(0)
    dither(floor, 6, 3 / 16)
    specks(floor, 8, [(3, 4), (4, 4), (14, 9), (15, 9), (8, 15), (9, 15), (17, 17), (1, 13)])
    dest = copy(floor)
    dither(dest, 4, 6 / 16, 3, 3, 16, 16, phase=1)
    brackets(dest, 12)
    diamond(dest, 9.5, 9.5, 3.5, 12, hollow=1.5)
    you = old["you"]
    mask = sprite_mask(you, old["floor"], True)
    return {
        "floor": floor,
        "you": overlay(floor, you, mask),
        "you_on_destination": halo(overlay(dest, you, mask), mask, 12),
        "object": put(floor, crate(6, 14, 14, 8, 18)),
        "object_on_destination": put(dest, crate(14, 15, 6, 6, 14)),
        "destination": dest,
        "wall": old["wall"],
    }


# ---------------------------------------------------------------------------------------------
# Set 2, the vegetable garden: hedges, the mole in a straw hat, pumpkins that ripen on the beds.

def pumpkin(body, rib, light, stem, r):
    t = blank(-1)
    disc(t, 9.5, 11, r + 0.5, 0, ry=r - 0.5)
    disc(t, 9.5, 11, r - 0.5, body, ry=r - 1.5)
    for x in (6, 13):
        for y in range(7, 16):
            if t[y][x] == body:
                t[y][x] = rib
    for y in range(6, 17):
        if t[y][9] == body:
            t[y][9] = rib
    specks(t, light, [(4, 9), (4, 10), (4, 11), (5, 8), (5, 9), (5, 10), (7, 7), (8, 7), (11, 8),
                      (11, 9), (12, 8)])
    rect(t, 9, 3, 10, 5, stem, fill=True)
    specks(t, stem, [(11, 3), (12, 3), (12, 4)])
    return t


def set2(old):
    floor = blank(0)
    dither(floor, 6, 3 / 16)
    specks(floor, 2, [(2, 3), (12, 6), (6, 13), (16, 15), (17, 2)])
    dest = copy(floor)
    rect(dest, 3, 3, 16, 16, 0, fill=True)
    for y in (5, 8, 11, 14):
        for x in range(4, 16):
            dest[y][x] = 6 if (x + y // 3) % 2 else 0
    brackets(dest, 14, arm=5, thick=2)
    you = old["you"]
    mask = sprite_mask(you, old["floor"], True)
    return {
        "floor": floor,
        "you": overlay(floor, you, mask),
        "you_on_destination": halo(overlay(dest, you, mask), mask, 14),
        "object": put(floor, pumpkin(12, 4, 14, 2, 9)),
        "object_on_destination": put(dest, pumpkin(14, 6, 15, 2, 9)),
        "destination": dest,
        "wall": old["wall"],
    }


# ---------------------------------------------------------------------------------------------
# Set 3, the space station: dim steel blocks, a robot, bright canisters, red docking rings.

def canister(body, light, shade, band):
    t = blank(-1)
    rect(t, 4, 2, 15, 17, 0, fill=True)
    rect(t, 5, 3, 14, 16, body, fill=True)
    for y in range(3, 17):
        t[y][6] = light
        t[y][7] = light
        t[y][13] = shade
        t[y][14] = shade
    for x in range(5, 15):
        t[5][x] = band
        t[14][x] = band
    rect(t, 7, 1, 12, 2, 7, fill=True)
    return t


def set3(old):
    floor = blank(0)
    dither(floor, 1, 8 / 16)
    dest = copy(floor)
    ring(dest, 9.5, 9.5, 6.5, 1.2, 12)
    rect(dest, 9, 9, 10, 10, 12, fill=True)
    brackets(dest, 12, arm=5)
    wall = blank(1)
    dither(wall, 9, 6 / 16)
    for i in range(20):
        wall[0][i] = 11
        wall[i][0] = 11
        wall[19][i] = 0
        wall[i][19] = 0
        if 0 < i < 19:
            wall[1][i] = 9
            wall[i][1] = 9
            wall[18][i] = 1
            wall[i][18] = 1
    rect(wall, 6, 6, 13, 13, 1, fill=True)
    rect(wall, 6, 6, 13, 13, 0)
    for i in range(7, 14):
        wall[13][i] = 9
        wall[i][13] = 9
    you = old["you"]
    mask = sprite_mask(you, old["floor"], True)
    return {
        "floor": floor,
        "you": overlay(floor, you, mask),
        "you_on_destination": halo(overlay(dest, you, mask), mask, 12),
        "object": put(floor, canister(11, 15, 3, 7)),
        "object_on_destination": put(dest, canister(14, 15, 6, 12)),
        "destination": dest,
        "wall": wall,
    }


# ---------------------------------------------------------------------------------------------
# Set 4, the ice field: ice blocks, a penguin, snowballs that turn golden in the fishing holes.

def set4(old):
    floor = old["floor"]
    dest = copy(floor)
    disc(dest, 9.5, 11, 8.5, 3, ry=6.5)
    disc(dest, 9.5, 11, 7.5, 0, ry=5.5)
    dither(dest, 1, 3 / 16, 4, 8, 15, 14)
    for y in range(0, 7):
        dest[y][4] = 15
    rect(dest, 5, 0, 8, 2, 12, fill=True)
    you = old["you"]
    mask = sprite_mask(you, floor, False)
    wider = [[mask[y][x] or any(0 <= x + dx < 20 and 0 <= y + dy < 20 and mask[y + dy][x + dx]
                                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
              for x in range(20)] for y in range(20)]
    ball = old["object"]
    ball_mask = sprite_mask(ball, floor, False)
    gold = old["object_on_destination"]
    gold_mask = sprite_mask(gold, old["destination"], False)
    return {
        "floor": floor,
        "you": overlay(floor, you, mask),
        # On the blue ice a one-pixel outline is too faint: two pixels, over the hole's rim.
        "you_on_destination": halo(halo(overlay(dest, you, mask), mask, 14), wider, 14),
        "object": overlay(floor, ball, ball_mask),
        "object_on_destination": overlay(dest, gold, gold_mask),
        "destination": dest,
        "wall": old["wall"],
    }


# ---------------------------------------------------------------------------------------------
# The logo. It stands on two screens: the play panel (default palette) and the menu, where every
# attribute but 0, 8 and 15 cycles through the menu's colour table and 8 is bright blue. So the
# mole is drawn in 0, 8 and 15 only and reads the same on both (grey or blue fur, a white rim
# light, face and claws); the hill and the letters use the other attributes and shimmer in the
# menu.

LOGO_W, LOGO_H, LOGO_TOP = 112, 88, 29


def draw_logo(rows):
    """rows: the logo as lists of attributes; rows LOGO_TOP and below are drawn anew."""
    w, h = LOGO_W, LOGO_H
    for y in range(LOGO_TOP, h):
        rows[y] = [0] * w
    cx = 55.5

    def hill_top(x):
        return 69 + ((x - cx) / 56.0) ** 2 * 17

    mole = [[False] * w for _ in range(h)]
    for y in range(LOGO_TOP, h):
        for x in range(w):
            head = ((x - cx) / 19.5) ** 2 + ((y - 57) / 16.0) ** 2 <= 1
            body = ((x - cx) / 21.5) ** 2 + ((y - 68) / 16.0) ** 2 <= 1
            if (head or body) and y < hill_top(x) + 1:
                mole[y][x] = True
    # Fur: plain grey (blue in the menu) and a sheen on the upper left. No shade of black on the
    # fur: over the black background any dark dither reads as a hole in the body.
    for y in range(h):
        for x in range(w):
            if mole[y][x]:
                rows[y][x] = 8
    for x, y in ((44, 45), (45, 45), (46, 44), (47, 44), (48, 44), (43, 46), (43, 47)):
        rows[y][x] = 15
    # Rim light against the black: the upper-left edge.
    for y in range(h):
        for x in range(w):
            if mole[y][x] and x - cx < 8 and y < 62:
                if not mole[y][x - 1] or not mole[y - 1][x]:
                    rows[y][x] = 15
    # Face: small eyes with a glint, a snout with nostrils, a mouth, whiskers.
    for ex in (48, 61):
        for dx in range(3):
            for dy in range(2):
                rows[51 + dy][ex + dx] = 0
        rows[51][ex] = 15
    for y in range(55, 62):
        for x in range(w):
            if ((x - cx) / 4.2) ** 2 + ((y - 58.5) / 2.7) ** 2 <= 1:
                rows[y][x] = 15
    for x in (53, 58):
        rows[59][x] = 0
    rows[62][55] = rows[62][56] = 0
    for x in range(52, 60):
        if x not in (55, 56):
            rows[63][x] = 0
    for side in (-1, 1):
        for k, slope in enumerate((-0.25, 0.0, 0.3)):
            for i in range(11):
                x = (56 + 7 + i) if side > 0 else (55 - 7 - i)
                y = int(round(59 + k * 2 + slope * i))
                rows[y][x] = 15
    # The hill: three tones in bands, lit from above, dithered where they meet, a few clods.
    for y in range(LOGO_TOP, h):
        for x in range(w):
            top = hill_top(x)
            if y < top or mole[y][x]:
                continue
            depth = (y - top) + abs(x - cx) * 0.08
            b = BAYER[y % 4][x % 4]
            if depth < 2.5:
                c = 14 if b < 8 else 6
            elif depth < 6:
                c = 6 if b < 12 else 14
            elif depth < 11:
                c = 6
            elif depth < 14:
                c = 6 if b < 10 else 8
            else:
                c = 8 if b < 12 else 0
            rows[y][x] = c
    for (x, y) in ((20, 80), (32, 84), (84, 78), (95, 84), (70, 85), (12, 86)):
        for dx in (0, 1, 2):
            rows[y][x + dx] = 8
        if y + 1 < h:
            rows[y + 1][x + 1] = 0
    # Paws resting on the hill, with white claws.
    for px in (38, 73):
        paw = [(x, y) for y in range(69, 78) for x in range(px - 6, px + 7)
               if ((x - px) / 6.5) ** 2 + ((y - 73) / 3.6) ** 2 <= 1]
        for x, y in paw:
            rows[y][x] = 8
        # A thin dark line where the paw lies over the fur, so that it reads as a paw.
        for x, y in paw:
            if (x, y - 1) not in paw and mole[y - 1][x]:
                rows[y - 1][x] = 0
        rows[70][px - 3] = rows[70][px - 2] = 15
        for k in range(-2, 3):
            x = px + 2 * k
            rows[76][x] = rows[77][x] = 15


def logo_rows():
    path = os.path.join(IMAGES, "kretlogo.pix")
    lines = open(path).read().split("\n")
    start = next(i for i, l in enumerate(lines) if l.startswith("block"))
    rows = [[int(ch, 16) for ch in l] for l in lines[start + 1:start + 1 + LOGO_H]]
    draw_logo(rows)
    note = "# The mole and its hill (rows 29 to 87) are drawn by scripts/draw_art.py."
    header = [l for l in lines[:start] if l != note] + [note, lines[start]]
    return header, rows


def write_logo(header, rows):
    text = "\n".join(header + ["".join("%X" % c for c in r) for r in rows]) + "\n"
    open(os.path.join(IMAGES, "kretlogo.pix"), "w").write(text)


HEADERS = {
    1: "Set 1, the burrow: grey brick walls, a mole, wooden crates, red marks",
    2: "Set 2, the vegetable garden: hedges, a mole in a straw hat, pumpkins that ripen on the beds",
    3: "Set 3, the space station: steel blocks, a robot, canisters that charge in the docking rings",
    4: "Set 4, the ice field: ice blocks, a penguin, snowballs that turn golden in the fishing holes",
}


def write_pix(n, tiles):
    out = ["# " + HEADERS[n],
           "# Seven 20x20 tiles: floor, You, You on a destination, object, object on a",
           "# destination, destination, wall. One hex digit per pixel, the attribute 0-F.",
           "# Drawn by scripts/draw_tiles.py.",
           "canvas 140 20", ""]
    for i, name in enumerate(NAMES):
        out.append("part %d 0 20 20 %s" % (20 * i, name))
        for row in tiles[name]:
            out.append("".join("%X" % c for c in row))
        out.append("")
    open(os.path.join(IMAGES, "set%d.pix" % n), "w").write("\n".join(out))


# ---------------------------------------------------------------------------------------------
# The sheet: each set's tiles, then a small field drawn with them, at 1:1 and at 2x.

SAMPLE = [
    "!!#######!",
    "!##  .  #!",
    "!#  $#* ##",
    "!# .$@  .#",
    "!##+#$  ##",
    "!!#  #  #!",
    "!!#######!",
]
CELL = {"#": "wall", " ": "floor", "$": "object", ".": "destination", "*": "object_on_destination",
        "@": "you", "+": "you_on_destination"}


def png(path, pixels):
    """Writes rows of colour attributes as an 8-bit RGB PNG, in the displayed colours."""
    write_rgb_png(path, [[RGB[c] for c in row] for row in pixels])


def write_rgb_png(path, pixels):
    """Writes rows of (red, green, blue) tuples as an 8-bit RGB PNG."""
    h, w = len(pixels), len(pixels[0])
    raw = b"".join(b"\0" + bytes(v for c in row for v in c) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(data)


def sheet(path, sets):
    rows = []
    for tiles in sets:
        strip = [[c for name in NAMES for c in tiles[name][y] + [0] * 4] for y in range(20)]
        field = []
        for line in SAMPLE:
            for y in range(20):
                field.append([c for ch in line for c in
                              (tiles[CELL[ch]][y] if ch in CELL else [0] * 20)])
        block = []
        for y in range(2 * len(field)):
            left = field[y] if y < len(field) else [0] * len(field[0])
            left = left + [0] * 8
            big = [c for c in field[y // 2] for _ in (0, 1)]
            block.append(left + big)
        for y in range(40):
            line = [c for c in strip[y // 2] for _ in (0, 1)]
            rows.append(line)
        rows += [[0]] * 6
        rows += block
        rows += [[0]] * 12
    width = max(len(r) for r in rows)
    png(path, [r + [0] * (width - len(r)) for r in rows])


def report(n, tiles):
    mean = {k: sum(luma(c) for row in t for c in row) / 400 for k, t in tiles.items()}
    zero = sum(c == 0 for row in tiles["floor"] for c in row) / 400
    print("set %d: floor colour 0 %3.0f%%, mean brightness " % (n, 100 * zero) +
          ", ".join("%s %.0f" % (k, mean[k]) for k in NAMES))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sheet", help="also write a PNG sheet of all sets")
    parser.add_argument("--dry-run", action="store_true", help="do not write the .pix files")
    args = parser.parse_args()
    makers = {1: set1, 2: set2, 3: set3, 4: set4}
    made = []
    for n in (1, 2, 3, 4):
        old = read_parts(os.path.join(IMAGES, "set%d.pix" % n))
        tiles = makers[n](old)
        report(n, tiles)
        made.append(tiles)
        if not args.dry_run:
            write_pix(n, tiles)
    header, rows = logo_rows()
    if not args.dry_run:
        write_logo(header, rows)
    if args.sheet:
        sheet(args.sheet, made)
        big = [[c for c in r for _ in range(4)] for r in rows for _ in range(4)]
        png(args.sheet.replace(".png", "-logo.png"), big)


if __name__ == "__main__":
    sys.exit(main())
