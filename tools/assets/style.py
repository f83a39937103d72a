"""Shared drawing vocabulary: palette, outlines, SVG wrappers, buttons, word art.

Every picture of the game is built from these so that it reads as one cartoon:
bright flat colours, a thick dark plum outline, round joins, a soft highlight.
"""

import math

OL = "#2b1d3a"        # outline colour for everything
SKY_TOP = "#4fc3ff"
SKY_BOTTOM = "#c9f1ff"
GRASS = "#6fd13f"
GRASS_DARK = "#3f9a2a"
DIRT = "#c98b4e"
DIRT_DARK = "#9c6434"
ORANGE = "#ff9b3d"
YELLOW = "#ffd23f"
GOLD = "#ffc21a"
RED = "#ff5a4e"
PINK = "#ff8fb8"
BLUE = "#3d8bff"
PURPLE = "#9b6bff"
GREEN = "#6bbf3b"
TEAL = "#35c4a3"
WHITE = "#ffffff"
CREAM = "#fff4d6"

# The scenery behind play: pale, with rims of its own tint, so creatures and hazards stand out
# from it (tools/assets/contrast.py measures how far).
FAR_HILL = "#c2e2f8"
FAR_HILL_RIM = "#98c6e8"
NEAR_HILL = "#b4ea98"
NEAR_HILL_RIM = "#86cf6a"
MEADOW = "#8fdb6c"
SURV_FAR_HILL = "#cdeebc"
SURV_NEAR_HILL = "#a6e386"
FAR_CLOUD_RIM = "#a9d3f0"

FONT = "Comic Neue"


def svg(w, h, body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}"><defs>{defs}</defs>{body}</svg>\n')


def st(fill, sw=4, extra=""):
    """Fill plus the common outline."""
    stroke = "" if 'stroke="' in extra else f'stroke="{OL}" '
    return (f'fill="{fill}" {stroke}stroke-width="{sw}" '
            f'stroke-linejoin="round" stroke-linecap="round" {extra}')


def line(x1, y1, x2, y2, sw=4, color=OL):
    return (f'<path d="M{x1:.1f},{y1:.1f} L{x2:.1f},{y2:.1f}" stroke="{color}" '
            f'stroke-width="{sw}" stroke-linecap="round" fill="none"/>')


def ellipse(cx, cy, rx, ry, fill, sw=4, extra=""):
    return f'<ellipse cx="{cx:.1f}" cy="{cy:.1f}" rx="{rx:.1f}" ry="{ry:.1f}" {st(fill, sw, extra)}/>'


def circle(cx, cy, r, fill, sw=4, extra=""):
    return ellipse(cx, cy, r, r, fill, sw, extra)


def blob(cx, cy, rx, ry, fill, alpha=1.0):
    """A shape without outline (highlights, cheeks, shadows)."""
    return (f'<ellipse cx="{cx:.1f}" cy="{cy:.1f}" rx="{rx:.1f}" ry="{ry:.1f}" fill="{fill}" '
            f'fill-opacity="{alpha}"/>')


def path(d, fill, sw=4, extra=""):
    return f'<path d="{d}" {st(fill, sw, extra)}/>'


def group(body, transform):
    return f'<g transform="{transform}">{body}</g>'


def shade(color, k):
    """Multiply a #rrggbb colour by k (k < 1 darkens, k > 1 lightens towards white)."""
    r, g, b = (int(color[i:i + 2], 16) for i in (1, 3, 5))
    if k <= 1:
        r, g, b = (round(v * k) for v in (r, g, b))
    else:
        t = min(k - 1, 1)
        r, g, b = (round(v + (255 - v) * t) for v in (r, g, b))
    return f"#{r:02x}{g:02x}{b:02x}"


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / n)
        pts.append(f"{cx + r * math.cos(a):.1f},{cy + r * math.sin(a):.1f}")
    return " ".join(pts)


def star(cx, cy, r, fill, sw=4, inner=0.5):
    return f'<polygon points="{star_points(cx, cy, r, r * inner)}" {st(fill, sw)}/>'


def rounded_star(cx, cy, r, fill, sw=4, inner=0.5):
    """A star with soft corners: fill and outline drawn with a round join."""
    pts = star_points(cx, cy, r, r * inner)
    return f'<polygon points="{pts}" {st(fill, sw)} />'


def vgrad(gid, top, bottom):
    return (f'<linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/></linearGradient>')


def text(x, y, s, size, fill=WHITE, sw=None, anchor="middle", extra=""):
    sw = sw if sw is not None else max(3, size / 7)
    s = s.replace("&", "&amp;").replace("<", "&lt;")
    return (f'<text x="{x:.1f}" y="{y:.1f}" font-family="{FONT}" font-weight="bold" font-size="{size}" '
            f'text-anchor="{anchor}" fill="{fill}" stroke="{OL}" stroke-width="{sw:.1f}" '
            f'stroke-linejoin="round" paint-order="stroke" {extra}>{s}</text>')


def wordart(w, h, s, size, top, bottom, tilt=4, spacing=None, baseline=None, plate=None):
    """Bouncy title: one run of text so the font spaces the letters, each letter hopping up or down,
    over its dark shadow. With a plate colour the title sits on a ribbon of it, so the letters read
    against the ribbon rather than against whatever sky is behind the picture."""
    del spacing  # the font's own advances space the letters
    defs = vgrad("wa", top, bottom)
    baseline = baseline or h / 2 + size * 0.36
    hop = size * 0.06

    def run(fill, stroke, sw, dx=0.0, dy=0.0, extra=""):
        spans, prev = [], 0.0
        for i, ch in enumerate(s):
            off = (-1) ** i * hop
            spans.append(f'<tspan dy="{off - prev:.1f}">{ch}</tspan>')
            prev = off
        return (f'<text x="{w / 2 + dx:.1f}" y="{baseline + dy:.1f}" font-family="{FONT}" font-weight="bold" '
                f'font-size="{size}" text-anchor="middle" fill="{fill}" stroke="{stroke}" stroke-width="{sw:.1f}" '
                f'stroke-linejoin="round" paint-order="stroke" xml:space="preserve" {extra}>{"".join(spans)}</text>')
    body = ""
    if plate:
        ph = h - 28  # clear of the picture's edges, and of the verdict under the result title
        body += (pill(4, 14 + 5, w - 8, ph, ph / 2.2, shade(plate, 0.6), 4)
                 + pill(4, 14, w - 8, ph, ph / 2.2, plate, 4))
    body += run(OL, OL, size / 5.5, 3, 5) + run("url(#wa)", OL, size / 5.5)
    return svg(w, h, group(body, f"rotate({-tilt / 2} {w / 2} {h / 2})"), defs)


def pill(x, y, w, h, r, fill, sw=4):
    return f'<rect x="{x:.1f}" y="{y:.1f}" width="{w:.1f}" height="{h:.1f}" rx="{r:.1f}" {st(fill, sw)}/>'


def button(w, h, label, color, pressed, size=None, icon=""):
    """A chunky rounded button. The pressed look is darker and sits lower on its base."""
    sw = 4
    depth = 8
    drop = 5 if pressed else 0
    face = shade(color, 0.82) if pressed else color
    body = [pill(sw / 2, depth + sw / 2, w - sw, h - depth - sw, (h - depth) / 2.4, shade(color, 0.55), sw)]
    fy = sw / 2 + drop
    fh = h - depth - sw
    body.append(pill(sw / 2, fy, w - sw, fh, fh / 2.4, face, sw))
    body.append(f'<rect x="{w * 0.12:.1f}" y="{fy + fh * 0.14:.1f}" width="{w * 0.76:.1f}" height="{fh * 0.22:.1f}" '
                f'rx="{fh * 0.11:.1f}" fill="#ffffff" fill-opacity="{0.25 if pressed else 0.45}"/>')
    size = size or fh * 0.55
    if icon:
        body.append(group(icon, f"translate(0 {drop})"))
    if label:
        body.append(text(w / 2, fy + fh / 2 + size * 0.36, label, size, sw=size / 5))
    return svg(w, h, "".join(body))


def round_button(d, color, pressed, icon_fn, inset=0):
    """A round button with a pictogram; icon_fn(cx, cy, r) draws the pictogram. With an inset the
    button is drawn that much smaller in the bottom-left of its square, clear of the top and right
    edges (for a button in the screen's top right corner, which rounded phone corners cut)."""
    if inset:
        inner = round_button(d - inset, color, pressed, icon_fn)
        inner = inner[inner.index("<defs>"):inner.rindex("</svg>")]
        return svg(d, d, group(inner, f"translate(0 {inset})"))
    sw = 4
    depth = max(4, d // 14)
    drop = depth - 1 if pressed else 0
    r = (d - sw - depth) / 2
    cx = d / 2
    face = shade(color, 0.8) if pressed else color
    body = [circle(cx, r + sw / 2 + depth, r, shade(color, 0.55), sw),
            circle(cx, r + sw / 2 + drop, r, face, sw),
            blob(cx - r * 0.25, sw / 2 + drop + r * 0.45, r * 0.5, r * 0.22, "#ffffff", 0.22 if pressed else 0.4),
            icon_fn(cx, r + sw / 2 + drop, r)]
    return svg(d, d, "".join(body))
