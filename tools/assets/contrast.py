#!/usr/bin/python3
"""Contrast of what must be read against what lies behind it, measured on the generated pictures.

    contrast.py RESOURCES_DIR [--verbose]

Contrast is the WCAG ratio of relative luminances, (L1 + 0.05) / (L2 + 0.05). Creatures and
hazards need 3:1 against every colour of the scenery behind the band they move in; lettering on
the result screens 4.5:1 against what is right behind it. A creature's colour is the one most of
its opaque pixels have (its body); a hazard block's is the mortar that frames its bricks; a
backdrop's colours are those covering at least 1 % of the band, in 5-bit steps, so anti-aliased
edges do not count and a sky gradient counts as a few colours. Prints every figure, and fails
naming each pair below its threshold.
"""

import os
import struct
import sys
import zlib
from collections import Counter


def read_png(path):
    """(width, height, rows of (r, g, b, a) tuples) of an 8-bit, non-interlaced PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, head = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", chunk)
        elif kind == b"IDAT":
            idat.append(chunk)
        pos += 12 + length
    w, h, depth, colour, _, _, interlace = head
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError(f"{path}: only 8-bit RGB or RGBA, not interlaced")
    raw = zlib.decompress(b"".join(idat))
    stride = w * channels
    prev = bytearray(stride)
    rows = []
    for y in range(h):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 255
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = prev[i]
                c = prev[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line) if channels == 4 else bytes(
            v for i in range(0, stride, 3) for v in (line[i], line[i + 1], line[i + 2], 255)))
        prev = line
    return w, h, rows


def luminance(rgb):
    def lin(v):
        v /= 255
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = rgb
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b)


def ratio(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def hexc(rgb):
    return "#%02x%02x%02x" % rgb


class Pictures:
    def __init__(self, res):
        self.res, self.cache = res, {}

    def get(self, name):
        if name not in self.cache:
            self.cache[name] = read_png(os.path.join(self.res, name))
        return self.cache[name]

    def backdrop(self, name, top, bottom, share=0.01):
        """Colours covering at least `share` of rows [top, bottom) of a picture (opaque pixels only),
        each given as the mean of its 5-bit bin."""
        w, h, rows = self.get(name)
        bins, sums = Counter(), {}
        for y in range(max(0, top), min(h, bottom)):
            row = rows[y]
            for x in range(0, w * 4, 8):  # every other pixel is plenty for a backdrop
                r, g, b, a = row[x:x + 4]
                if a < 250:
                    continue
                key = (r >> 3, g >> 3, b >> 3)
                bins[key] += 1
                s = sums.setdefault(key, [0, 0, 0])
                s[0] += r
                s[1] += g
                s[2] += b
        total = sum(bins.values()) or 1
        return [tuple(round(v / n) for v in sums[k]) for k, n in bins.items() if n >= share * total]

    def body(self, name, rect=None, skip=None):
        """The colour most opaque pixels of a picture (or of a rectangle of it) have, leaving out
        the colour `skip` (the outline, which frames the body but is not it)."""
        w, h, rows = self.get(name)
        x0, y0, rw, rh = rect or (0, 0, w, h)
        count = Counter()
        for y in range(y0, y0 + rh):
            row = rows[y]
            for x in range(x0, x0 + rw):
                r, g, b, a = row[4 * x:4 * x + 4]
                if a == 255 and (skip is None or max(abs(r - skip[0]), abs(g - skip[1]), abs(b - skip[2])) > 24):
                    count[(r, g, b)] += 1
        return count.most_common(1)[0][0]

    def share(self, name, colour):
        """The part of a picture's area that is opaque and of this colour."""
        w, h, rows = self.get(name)
        hits = sum(1 for row in rows for x in range(0, 4 * w, 4) if row[x + 3] == 255 and tuple(row[x:x + 3]) == colour)
        return hits / (w * h)

    def pixel(self, name, x, y):
        return tuple(self.get(name)[2][y][4 * x:4 * x + 3])

    def sprite(self, doc, sprite):
        import json
        with open(os.path.join(self.res, doc), encoding="utf-8") as f:
            d = json.load(f)
        for sheet in d["sheets"].values():
            if sprite in sheet["sprites"]:
                return sheet["image"], sheet["sprites"][sprite]
        raise KeyError(f"{doc}: no sprite {sprite}")


def main():
    res = sys.argv[1]
    verbose = "--verbose" in sys.argv
    pics = Pictures(res)
    problems, lines = [], []

    def need(what, fg, behind, least):
        worst = min(behind, key=lambda c: ratio(fg, c))
        r = ratio(fg, worst)
        lines.append(f"  {r:5.2f}  {what}: {hexc(fg)} on {hexc(worst)} (worst of {len(behind)})")
        if r < least:
            problems.append(f"{what}: {r:.2f} < {least} ({hexc(fg)} on {hexc(worst)})")

    # The level backdrop from the ground line (y 106) up 260 units: picture rows 274 to 534.
    level = pics.backdrop("bg4.png", 640 - 366, 640 - 106)
    # The run: the hills band and its turf from the ground strip up, and the sky as the run
    # stretches it (a row r of the picture at y = 796 - 1.2 r): the T-rex up to 340, lizards 320 to 600.
    run_low = pics.backdrop("suv-bg2.png", 0, 320 - 102) + pics.backdrop("suv-bg1.png", 380, 520)
    run_sky = pics.backdrop("suv-bg1.png", 163, 398)

    creatures = [("mouse", "animals.pshs", "muc1", level), ("alien", "animals.pshs", "alien1", level),
                 ("T-rex", "trex.pshs", "trex1", run_low), ("lizard", "animals.pshs", "thanlanbay1", run_sky)]
    outline = (0x2b, 0x1d, 0x3a)
    for what, doc, sprite, behind in creatures:
        image, (x, y, w, h) = pics.sprite(doc, sprite)
        # At double density, where the outline is the smaller share of a frame.
        need(f"{what} ({sprite})", pics.body(image[:-4] + "@2x.png", (2 * x, 2 * y, 2 * w, 2 * h), outline), behind, 3)
    for tile in ("brick1.png", "brick2.png", "brick3.png", "smallCube.png", "brickback.png"):
        need(f"{tile} frame", pics.pixel(tile, 0, 0) if tile != "brickback.png" else pics.pixel(tile, 1, 16),
             level, 3)
        if verbose:
            lines.append(f"         its face {hexc(pics.body(tile))}")
    # A block thinner than its tile keeps the tile's edges at their own width (CoreLevel's tile
    # borders: 3 units left and right and 1 at the top and bottom of a brick, 2 all round a
    # stone), so those edges must be all frame, or a 6-wide bar loses its outline.
    for tile, (bx, by) in (("brick1.png", (3, 1)), ("brick2.png", (3, 1)), ("brick3.png", (3, 1)),
                           ("smallCube.png", (2, 2))):
        for name, k in ((tile, 1), (tile[:-4] + "@2x.png", 2)):
            w, h, rows = pics.get(name)
            frame = pics.pixel(name, 0, 0)
            edge = [(x, y) for y in range(h) for x in range(w)
                    if x < bx * k or x >= w - bx * k or y < by * k or y >= h - by * k]
            off = [p for p in edge if tuple(rows[p[1]][4 * p[0]:4 * p[0] + 3]) != frame]
            lines.append(f"  {name} edges kept on thin blocks: {len(edge) - len(off)} of {len(edge)} pixels frame")
            if off:
                problems.append(f"{name}: {len(off)} edge pixels are not the frame {hexc(frame)}, first at {off[0]}")
    # The run's bricks, on the ground and raised to y 230, in front of its hills and sky.
    need("brick2.png frame in the run", pics.pixel("brick2.png", 0, 0), run_low, 3)

    # Result screens: each title's letters against what is right behind them: the ribbon the
    # picture carries (sampled at its left end, 12 units in and half-way down, where no letter reaches),
    # or, where the picture is clear there, what the title stands on: the result screen's sky
    # (y 480, 100 to 220 from the top) or the survival panel's top band. The letters are the
    # colours lighter than the ribbon. The verdict lettering against its own outline (the label's
    # colour multiplies both); the score labels against the survival panel's inner board.
    sky = pics.backdrop("bg6.png", 100, 220)
    band = pics.backdrop("gameover-bg.png", 14, 114)
    for title, fallback in (("lose_win.png", sky), ("lose_t.png", sky), ("pauset.png", sky),
                            ("gameover-text.png", band)):
        dense = title[:-4] + "@2x.png"  # where anti-aliased edges are the smaller share
        w, h, rows = pics.get(dense)
        at = rows[h // 2][4 * 24:4 * 24 + 4]
        behind = [tuple(at[:3])] if at[3] == 255 else fallback
        # Letters are light: the colours clearly above the outline, its shadow and the ribbon.
        fills = [c for c in pics.backdrop(dense, 0, h, 0.005) if luminance(c) > 0.15 and c not in behind]
        if fills:
            worst = min(fills, key=lambda c: min(ratio(c, b) for b in behind))
            need(f"{title} letters ({len(fills)} colours, the worst)", worst, behind, 4.5)
    # The verdict font's outline: the commonest opaque colour of its page that is not the white fill.
    font_rim = pics.body("hobo-64.png", skip=(255, 255, 255))
    for text, tint in (("bad jump", (255, 255, 255)), ("good jump", (0, 255, 0)), ("cool jump", (255, 255, 0)),
                       ("great jump", (255, 127, 0)), ("perfect jump", (255, 0, 0))):
        shaded = tuple(round(o * t / 255) for o, t in zip(font_rim, tint))
        need(f"verdict '{text} !' on its outline", tint, [shaded], 4.5)
    # The smaller lettering of the result screens, carried by its 2-unit outline the same way: the
    # unlocked level's number and "Level Unlock" under its block, and "GAME OVER" in red over the
    # course when the last life goes (a level and the run).
    rim32 = pics.body("hobo-32.png", skip=(255, 255, 255))
    for text, tint in (("the unlocked level's number", (255, 255, 255)), ("Level Unlock", (255, 160, 0)),
                       ("GAME OVER", (255, 0, 0))):
        shaded = tuple(round(o * t / 255) for o, t in zip(rim32, tint))
        need(f"result {text!r} (hobo-32) on its outline", tint, [shaded], 4.5)
    board = pics.body("gameover-bg.png", (120, 180, 400, 260))
    for what, colour in (("SCORE", (255, 255, 255)), ("LAST SCORE", (0, 240, 195)), ("BEST SCORE", (240, 250, 120))):
        need(f"survival result '{what}' on the board", colour, [board], 4.5)

    print("contrast (WCAG ratio, worst backdrop colour):")
    print("\n".join(lines))
    if problems:
        print("contrast check FAILED:\n  " + "\n  ".join(problems))
        sys.exit(1)
    print("contrast check ok")


if __name__ == "__main__":
    main()
