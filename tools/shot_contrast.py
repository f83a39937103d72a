#!/usr/bin/python3
"""Contrast measured on shots of the game, as a player's screen shows it.

    tools/shot_contrast.py SHOTS_DIR [RESOURCES_DIR] [--body #RRGGBB]

SHOTS_DIR holds NAME.png shots and beside each NAME.json, the scene's tree at that moment
(tools/phone_sheet.sh writes both). For every shot in which the hero is on the screen it prints
a table row, each figure the WCAG ratio (L1 + 0.05) / (L2 + 0.05):

- hero/around: the hero's body as drawn (the mean of his figure's pixels near the body colour of
  his sprite sheet in RESOURCES_DIR, or of --body) against the worst of the colours around him
  (those covering at least 8 % of a ring 2 to 8 pixels outside the frame his figure is drawn in);
- hero/faces: his body against the worst block face of the level (each block's commonest colour);
- lamp frame: in the lamp levels, each block's frame (its darkest common colour) where the
  lamp's ring (28 to 52 units from the hero) lies over it, against the scenery under the same
  ring, the worst of them;
- deut face, deut frame: every hazard block's face and frame against the scenery around it, with
  the whole shot seen through a deuteranopia simulation (Vienot, Brettel and Mollon 1999);
  the worst of them.

Colours are counted in 4-bit bins, so anti-aliased edges do not count. A dash is a figure with
nothing to measure.
"""

import json
import os
import sys
from collections import Counter

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "assets"))
from contrast import read_png, luminance, ratio  # noqa: E402

OUTLINE = (0x2b, 0x1d, 0x3a)  # every outline and block frame of the game
WHITE = (255, 255, 255)
BLOCKS = ("brick1.png", "brick2.png", "brick3.png", "smallCube.png", "brickback.png")


def lin(v):
    v /= 255
    return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4


def gamma(v):
    v = min(max(v, 0.0), 1.0)
    return round(255 * (12.92 * v if v <= 0.0031308 else 1.055 * v ** (1 / 2.4) - 0.055))


def deuteranopia(rgb):
    """A colour as a deuteranope sees it, in linear light (Vienot, Brettel and Mollon 1999)."""
    r, g, b = (lin(v) for v in rgb)
    return (gamma(0.29275 * r + 0.70725 * g), gamma(0.29275 * r + 0.70725 * g),
            gamma(-0.02234 * r + 0.02234 * g + b))


class Shot:
    def __init__(self, png, tree):
        self.w, self.h, rows = read_png(png)
        self.rows = [[tuple(row[4 * x:4 * x + 3]) for x in range(self.w)] for row in rows]
        self.k = self.h / 640  # pixels per design unit
        self.nodes = []

        def walk(n):
            if n.get("visible", True) and n.get("opacity", 255) > 0 or n.get("image") == "hero.png":
                self.nodes.append(n)
                for c in n.get("children", []):
                    walk(c)
        walk(tree)

    def rect(self, box, grow=0.0):
        """Pixel rectangle (x0, y0, x1, y1) of a design box (x, y, w, h, origin bottom left)."""
        x, y, w, h = box
        k = self.k
        return (max(0, int((x - grow) * k)), max(0, int((640 - y - h - grow) * k)),
                min(self.w, int((x + w + grow) * k + 0.999)), min(self.h, int((640 - y + grow) * k + 0.999)))

    def annulus(self, box, inner, outer):
        """Pixels (x, y) between two radii, in design units, of the centre of a design box."""
        x, y, w, h = box
        cx, cy = (x + w / 2) * self.k, (640 - y - h / 2) * self.k
        r0, r1 = inner * self.k, outer * self.k
        return [(px, py) for py in range(max(0, int(cy - r1)), min(self.h, int(cy + r1) + 1))
                for px in range(max(0, int(cx - r1)), min(self.w, int(cx + r1) + 1))
                if r0 * r0 <= (px - cx) ** 2 + (py - cy) ** 2 <= r1 * r1]

    def pixels(self, r, hole=None, see=None):
        x0, y0, x1, y1 = r
        out = []
        for y in range(y0, y1):
            for x in range(x0, x1):
                if hole and hole[0] <= x < hole[2] and hole[1] <= y < hole[3]:
                    continue
                c = self.rows[y][x]
                out.append(see(c) if see else c)
        return out


def bin4(c):
    return tuple(v >> 4 for v in c)


def common(pixels, share):
    """Colours covering at least `share` of the pixels, each the mean of its 4-bit bin."""
    bins, sums = Counter(), {}
    for c in pixels:
        key = tuple(v >> 4 for v in c)
        bins[key] += 1
        s = sums.setdefault(key, [0, 0, 0])
        for i in range(3):
            s[i] += c[i]
    total = sum(bins.values()) or 1
    return [tuple(round(v / bins[k]) for v in sums[k]) for k, n in bins.most_common() if n >= share * total]


def face(pixels):
    """A block's face: its commonest colour other than the outline (a thin bar is mostly frame)."""
    colours = common(pixels, 0)
    return next((c for c in colours if ratio(c, OUTLINE) > 1.6), colours[0])


def worst(fg, colours):
    return min((ratio(fg, c) for c in colours), default=None)


def fmt(v):
    return "   -  " if v is None else f"{v:6.2f}"


def measure(name, shot, hero_body):
    hero = next((n for n in shot.nodes if n.get("image") == "hero.png"), None)
    figure = next((n for n in shot.nodes if n.get("image", "").startswith("vemo-")), None)
    if not figure:
        hero = None  # dead: his body is hidden
    blocks = [n for n in shot.nodes if n.get("image") in BLOCKS and n["box"][2] > 0]
    row = {"name": name}
    body = None
    if hero:
        box = shot.rect(hero["box"])
        ring = shot.pixels(shot.rect(figure["box"], 8 / shot.k), hole=shot.rect(figure["box"], 2 / shot.k))
        # His body as the shot draws it: the pixels of his figure near his sheet's body colour.
        near = [c for c in shot.pixels(shot.rect(figure["box"]))
                if sum((a - b) ** 2 for a, b in zip(c, hero_body)) <= 40 ** 2]
        if len(near) >= 4:
            body = tuple(round(sum(c[i] for c in near) / len(near)) for i in range(3))
    if hero and body:
        row["body"] = body
        row["around"] = worst(body, common(ring, 0.08))
        faces = [face(inside) for b in blocks
                 if not overlaps(shot.rect(b["box"]), box) and (inside := shot.pixels(shot.rect(b["box"], -1 / shot.k)))]
        row["faces"] = worst(body, faces)
    lamp = next((n for n in shot.nodes if n.get("image") == "bglamp.png" and n.get("opacity", 0) >= 250), None)
    deut_face, deut_frame, lamp_frame = [], [], []
    for b in blocks:
        r = shot.rect(b["box"])
        if r[2] - r[0] < 2 or r[3] - r[1] < 2:
            continue
        around = common(shot.pixels(shot.rect(b["box"], 10 / shot.k), hole=shot.rect(b["box"], 2 / shot.k)), 0.1)
        inside = shot.pixels(r)
        if lamp:
            # The block's frame where the lamp's ring lies over it, against the scenery under
            # the same ring.
            ring = shot.annulus(lamp["box"], 28, 52)
            mine = [shot.rows[y][x] for x, y in ring if r[0] <= x < r[2] and r[1] <= y < r[3]]
            if len(mine) > 20:
                boxes = [shot.rect(o["box"]) for o in blocks]
                free = [shot.rows[y][x] for x, y in ring
                        if not any(o[0] <= x < o[2] and o[1] <= y < o[3] for o in boxes)]
                darks = common(mine, 0.03)
                if darks:
                    lamp_frame.append(worst(min(darks, key=luminance), common(free, 0.1)))
        seen = shot.pixels(r, see=deuteranopia)
        seen_around = common(shot.pixels(shot.rect(b["box"], 10 / shot.k), hole=shot.rect(b["box"], 2 / shot.k),
                                         see=deuteranopia), 0.1)
        colours = common(seen, 0.05)
        deut_face.append(worst(face(seen), seen_around))
        deut_frame.append(worst(min(colours, key=luminance), seen_around))
    row["lamp"] = min((v for v in lamp_frame if v), default=None)
    row["deut_face"] = min((v for v in deut_face if v), default=None)
    row["deut_frame"] = min((v for v in deut_frame if v), default=None)
    return row


def overlaps(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def sheet_body(resources):
    """The hero's body colour: the commonest opaque colour of his sprite sheet, outline and a
    light rim aside."""
    w, h, rows = read_png(os.path.join(resources, "vemo-sheet@2x.png"))
    count = Counter(tuple(row[x:x + 3]) for row in rows for x in range(0, 4 * w, 4)
                    if row[x + 3] == 255 and sum((a - b) ** 2 for a, b in zip(row[x:x + 3], OUTLINE)) > 30 ** 2
                    and luminance(tuple(row[x:x + 3])) < 0.8)
    return count.most_common(1)[0][0]


def main():
    args = sys.argv[1:]
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    body = None
    if "--body" in args:  # for shots of an older build, whose sheet is gone
        i = args.index("--body")
        body = tuple(int(args[i + 1][k:k + 2], 16) for k in (1, 3, 5))
        del args[i:i + 2]
    folder = args[0]
    body = body or sheet_body(args[1] if len(args) > 1 else os.path.join(root, "Resources"))
    print("| shot | hero body | hero/around | hero/faces | lamp frame | deut face | deut frame |")
    print("|---|---|---|---|---|---|---|")
    for name in sorted(f[:-5] for f in os.listdir(folder) if f.endswith(".json")):
        with open(os.path.join(folder, name + ".json"), encoding="utf-8") as f:
            text = f.read().strip().splitlines()
        if not text:
            continue
        shot = Shot(os.path.join(folder, name + ".png"), json.loads(text[-1]))
        r = measure(name, shot, body)
        drawn = "#%02x%02x%02x" % r["body"] if "body" in r else "-"
        print(f"| {name} | {drawn} | {fmt(r.get('around'))} | {fmt(r.get('faces'))} | {fmt(r['lamp'])} | "
              f"{fmt(r['deut_face'])} | {fmt(r['deut_frame'])} |")


if __name__ == "__main__":
    main()
