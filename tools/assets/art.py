"""Every picture of the game as SVG, keyed by its file name in Resources.

images() gives {file name: svg text}; sheets() gives the sprite sheets, each
{image file: svg text} plus the .pshs document that points into it.
"""

import math

from style import (OL, SKY_TOP, SKY_BOTTOM, GRASS, GRASS_DARK, DIRT, DIRT_DARK, ORANGE, YELLOW, GOLD, RED, PINK,
                   BLUE, PURPLE, GREEN, TEAL, WHITE, CREAM, FAR_HILL, FAR_HILL_RIM, NEAR_HILL, NEAR_HILL_RIM, MEADOW,
                   SURV_FAR_HILL, SURV_NEAR_HILL, FAR_CLOUD_RIM, svg, st, line, ellipse, circle, blob, path, group,
                   shade, star, vgrad, text, wordart, pill, button, round_button)
import characters as ch

W, H = 960, 640


# ---------------------------------------------------------------- scenery
def wave(x, terms):
    """Sum of sines whose periods divide 960, so every band tiles side by side."""
    return sum(a * math.sin(2 * math.pi * k * x / 960 + p) for a, k, p in terms)


def hills(height, base, terms, fill, sw=4, step=8, rim=OL):
    """A closed hill band from y=base+wave down to the bottom, reaching past both edges. Scenery
    behind play passes a rim of its own tint, thinner than the play pieces' outline, so it recedes."""
    pts = [f"{x},{base - wave(x, terms):.1f}" for x in range(-32, 960 + 33, step)]
    outline = st(fill, sw, f'stroke="{rim}"')
    return f'<path d="M-32,{height + 10} L{" L".join(pts)} L992,{height + 10} Z" {outline}/>'


def cloud(cx, cy, s, alpha=1.0, rim=OL):
    """One puffy silhouette: every circle's outline is drawn first, then every fill over them, so only
    the outer edge shows; a see-through cloud fades as one shape (the group's opacity), not circle by circle."""
    parts = [(-30, 6, 22), (0, -6, 30), (30, 4, 22), (12, 12, 20), (-14, 12, 20)]
    width = 8 if rim == OL else 5  # a far cloud's rim is thinner as well as paler
    rims = "".join(circle(cx + dx * s, cy + dy * s, r * s, rim, width, f'stroke="{rim}"') for dx, dy, r in parts)
    fills = "".join(blob(cx + dx * s, cy + dy * s, r * s, r * s, WHITE) for dx, dy, r in parts)
    # A faint blue belly gives the puffs some volume without another outline.
    belly = blob(cx + 2 * s, cy + 34 * s, 60 * s, 16 * s, "#d6ecff", 1.0)
    inner = f'<clipPath id="cl{cx:.0f}_{cy:.0f}">{fills}</clipPath>'
    body = rims + fills + f'<g clip-path="url(#cl{cx:.0f}_{cy:.0f})">{belly}</g>'
    return f'<defs>{inner}</defs><g opacity="{alpha}">{body}</g>'


def wrapped(fn, x, *args):
    """Draw a decoration three times, a screen apart, so it crosses the seams of a tiling band."""
    return fn(x, *args) + fn(x - 960, *args) + fn(x + 960, *args)


def tree(x, base, s=1.0):
    return (f'<rect x="{x - 6 * s:.1f}" y="{base - 34 * s:.1f}" width="{12 * s:.1f}" height="{36 * s:.1f}" '
            f'rx="3" {st("#a86b3c", 3)}/>' + circle(x, base - 48 * s, 24 * s, "#4cb84a", 4)
            + blob(x - 8 * s, base - 56 * s, 8 * s, 5 * s, WHITE, 0.35))


def flower(x, y, color):
    petals = "".join(circle(x + 5 * math.cos(a), y + 5 * math.sin(a), 4, color, 2)
                     for a in (i * 2 * math.pi / 5 for i in range(5)))
    return line(x, y, x, y + 14, 3, GRASS_DARK) + petals + circle(x, y, 3, YELLOW, 2)


def ground_band(h, seamless):
    """Grass on a band of earth; the top edge of the picture is the walking line."""
    body = [f'<rect x="0" y="0" width="960" height="{h}" fill="{DIRT}"/>']
    for row, y in enumerate(range(30, h, 22)):
        for i in range(12):
            x = (i * 80 + row * 37) % 960
            body.append(wrapped(lambda xx, yy: ellipse(xx, yy, 9, 5, DIRT_DARK, 0, 'fill-opacity="0.55"'), x, y)
                        if seamless else ellipse(x, y, 9, 5, DIRT_DARK, 0, 'fill-opacity="0.55"'))
    body.append(f'<rect x="0" y="0" width="960" height="16" fill="{GRASS}"/>')
    scallop = " ".join(f"Q{x + 10},{26} {x + 20},16" for x in range(-20, 980, 20))
    body.append(f'<path d="M-20,0 L-20,16 {scallop} L980,0 Z" fill="{GRASS}"/>')
    body.append(f'<path d="M-20,16 {scallop}" fill="none" stroke="{GRASS_DARK}" stroke-width="4"/>')
    # The run lays this band under its own strip of turf, whose top is the light edge: a second
    # light stripe 12 units lower would read as a step in the ground.
    if not seamless:
        body.append(f'<rect x="0" y="0" width="960" height="3" fill="{shade(GRASS, 1.35)}"/>')
    return svg(960, h, "".join(body))


def sky(h, gid="sky", top=SKY_TOP, bottom=SKY_BOTTOM):
    return vgrad(gid, top, bottom), f'<rect width="960" height="{h}" fill="url(#{gid})"/>'


def bg_home():
    defs, body = sky(H)
    b = [body]
    # Behind the home menu, the result screen and the pause menu: the sky above the hills carries
    # titles, the verdict, the stars and the sound switches, so it stays clear. No sun (the
    # switches sat on it); two small clouds where none of those three screens puts anything.
    for x, y, s in ((690, 46, 0.7), (884, 288, 0.6)):
        b.append(cloud(x, y, s))
    # The hills recede behind the menu's friends and the result screen's buttons: rims of their own
    # tint, thinner than the outline of what stands in front.
    b.append(hills(H, 470, [(40, 2, 0.3), (22, 5, 1.2)], "#a7e58a", 2.5, rim=NEAR_HILL_RIM))
    b.append(hills(H, 540, [(26, 3, 2.0), (14, 7, 0.4)], "#7fd35a", 3, rim="#5fb845"))
    for x in (60, 250, 430, 910):
        b.append(tree(x, 545 - wave(x, [(26, 3, 2.0), (14, 7, 0.4)]), 1.0))
    b.append(f'<path d="M-10,580 Q480,548 970,580 L970,650 L-10,650 Z" {st(GRASS, 5)}/>')
    for i, x in enumerate(range(30, 960, 70)):
        b.append(flower(x, 598 + (i % 3) * 12, (PINK, WHITE, YELLOW, "#ff7a59")[i % 4]))
    return svg(W, H, "".join(b), defs)


def bg_select():
    defs, body = sky(H, "sky", "#7a7cff", "#ffc6e8")
    b = [body]
    for i in range(40):
        x = (i * 197) % 960
        y = (i * 131) % 420 + 20
        if y < 100 and 280 < x < 720:
            continue  # the page label and the star total sit there
        b.append(star(x, y, 5 + (i % 3) * 2, "#fff6b0", 0, 0.45).replace('fill="#fff6b0"',
                                                                           'fill="#fff6b0" fill-opacity="0.7"'))
    # Clear of the home button, the page label, the star total, the blocks and the dragon.
    for x, y, s in ((214, 52, 0.6), (790, 70, 0.7)):
        b.append(cloud(x, y, s, 0.85))
    b.append(hills(H, 520, [(30, 2, 1.0), (16, 6, 0.2)], "#b79cff", 2.5, rim="#9a7ef0"))
    b.append(hills(H, 580, [(18, 3, 0.5), (10, 8, 1.4)], "#8fd46a", 3, rim="#6cbb4c"))
    return svg(W, H, "".join(b), defs)


def bg_level():
    defs, body = sky(H)
    b = [body]
    # The top band holds the HUD (lives, "LEVEL: N", pause) and the middle the tap prompt, the
    # message panel and "GAME OVER": clouds only at the sides, below the HUD.
    for x, y, s in ((130, 170, 1.0), (232, 292, 0.55), (816, 160, 1.1), (880, 282, 0.6)):
        b.append(cloud(x, y, s, rim=FAR_CLOUD_RIM))
    # Far layers recede: pale fills, thin rims of their own tint, no trees (the play band, from
    # the ground line up, holds only what plays).
    b.append(hills(H, 420, [(36, 2, 0.8), (20, 5, 0.1)], FAR_HILL, 2, rim=FAR_HILL_RIM))
    b.append(hills(H, 480, [(30, 3, 1.7), (14, 7, 0.9)], NEAR_HILL, 2.5, rim=NEAR_HILL_RIM))
    b.append(f'<rect x="0" y="520" width="960" height="120" fill="{MEADOW}"/>')
    # The ground strip ends 4 units above the screen's bottom edge: the earth goes on under it.
    b.append(f'<rect x="0" y="620" width="960" height="20" fill="{DIRT}"/>')
    return svg(W, H, "".join(b), defs)


def survival_sky():
    # 480 rows of sky, with 40 more of its last colours above and below: the run centres this
    # picture 460 up and stretches it 1.2 times, so its bottom edge falls 124 up, behind the hills
    # (opaque from 150 down), not in a dip between them, where a screen whose scale does not
    # divide the picture's rows evenly blended that edge into a seam.
    pad, rows = 40, 480
    h = rows + 2 * pad
    defs = (f'<linearGradient id="sky" gradientUnits="userSpaceOnUse" x1="0" y1="{pad}" x2="0" y2="{pad + rows}">'
            f'<stop offset="0" stop-color="{SKY_TOP}"/><stop offset="1" stop-color="{SKY_BOTTOM}"/></linearGradient>')
    b = [f'<rect width="960" height="{h}" fill="url(#sky)"/>']
    # The sky scrolls under the distance label and the pause button: clouds stay below that band.
    # The run shows this picture stretched 1.2 times up and down with its top 156 above the
    # screen's, so a row y of the 480 is at 1.2 y - 108 from the top: every cloud starts below 110.
    for x, y, s in ((100, 232, 1.0), (400, 286, 0.7), (640, 226, 0.9), (860, 300, 0.6), (260, 340, 0.6)):
        b.append(wrapped(lambda xx, yy, ss: cloud(xx, yy, ss, rim=FAR_CLOUD_RIM), x, y + pad, s))
    return svg(960, h, "".join(b), defs)


def survival_hills():
    h = 320
    terms_far = [(40, 2, 0.2), (20, 5, 1.0)]
    terms_near = [(24, 3, 1.3), (12, 8, 0.5)]
    # The stretched sky reaches 196 below this picture's top edge, past the far hills' deepest
    # dip (170), so the sky shows through every dip and no edge of either picture does.
    b = [hills(h, 110, terms_far, SURV_FAR_HILL, 2, rim=FAR_HILL_RIM),
         hills(h, 190, terms_near, SURV_NEAR_HILL, 2.5, rim=NEAR_HILL_RIM)]
    # The run's line is 12 above the ground strip's top edge (102 up): a strip of turf between the
    # two, the same all along so it slides with the hills unseen, is the ground the hero runs on
    # and the bricks stand on the front of.
    b.append(f'<rect y="{h - 114}" width="960" height="14" fill="{GRASS}"/>')
    b.append(f'<rect y="{h - 114}" width="960" height="3" fill="{shade(GRASS, 1.35)}"/>')
    return svg(960, h, "".join(b))


# ---------------------------------------------------------------- tiles
def brick_tile(face, mortar, light):
    """32 x 32 bricks, each one whole inside the tile with a line of mortar on every side, so a
    block cut at any width or height ends in pieces of outlined bricks, never a bare sliver of face.
    The mortar is 3 units at the tile's left and right edges and 1 at its top and bottom: a block
    narrower than a tile keeps those edges at their own width (up to a sixth of its side each) and
    squeezes the rest between them (CoreLevel::tiledSprite), so a 6-wide bar is a face with an
    outline on both sides at every angle; contrast.py checks these edges are all mortar. The lower
    course's middle joint is a groove in the face's own shade, not mortar, so where a squeezed
    pixel lands on it the bar is not split down the middle."""
    b = [f'<rect width="32" height="32" fill="{mortar}"/>']
    for x0, x1, y in ((3, 29, 0), (3, 29, 16)):
        w = x1 - x0
        b.append(f'<rect x="{x0}" y="{y + 1}" width="{w}" height="14" fill="{face}"/>')
        b.append(f'<rect x="{x0}" y="{y + 1}" width="{w}" height="3" fill="{light}"/>')
        b.append(f'<rect x="{x0}" y="{y + 12}" width="{w}" height="3" fill="{shade(face, 0.8)}"/>')
    b.append(f'<rect x="15" y="17" width="2" height="14" fill="{shade(face, 0.62)}"/>')
    return svg(32, 32, f'<g shape-rendering="crispEdges">{"".join(b)}</g>')


def cube_tile():
    """A bevelled stone square with its outline on all four sides, so every stone is whole and a
    wall cut mid-stone still shows outlined stones."""
    c = "#4a9bf0"
    b = [f'<rect width="32" height="32" fill="{OL}"/>',
         f'<rect x="2" y="2" width="28" height="28" fill="{shade(c, 0.86)}"/>',
         f'<polygon points="2,2 30,2 24,8 8,8 8,24 2,30" fill="{shade(c, 1.2)}"/>',
         f'<rect x="8" y="8" width="16" height="16" fill="{c}"/>']
    return svg(32, 32, f'<g shape-rendering="crispEdges">{"".join(b)}</g>')


def trap_block():
    """The trap block looks like a crate with a grin: it jumps at you."""
    c = "#c9772e"
    b = [f'<rect x="1.5" y="1.5" width="29" height="29" rx="4" {st(c, 3)}/>',
         f'<path d="M3,3 L29,29 M29,3 L3,29" stroke="{shade(c, 0.7)}" stroke-width="3"/>',
         f'<rect x="1.5" y="1.5" width="29" height="29" rx="4" fill="none" stroke="{OL}" stroke-width="3"/>',
         blob(11, 12, 2.5, 3, OL), blob(21, 12, 2.5, 3, OL),
         path("M9,20 L12,23 L16,20 L20,23 L23,20", "none", 2, f'stroke="{WHITE}"')]
    return svg(32, 32, "".join(b))


# ---------------------------------------------------------------- icons for buttons
def ic_play(cx, cy, r):
    return path(f"M{cx - r * 0.3},{cy - r * 0.45} L{cx + r * 0.5},{cy} L{cx - r * 0.3},{cy + r * 0.45} Z", WHITE, 4)


def ic_retry(cx, cy, r):
    rr = r * 0.45
    return (f'<path d="M{cx + rr},{cy} A{rr},{rr} 0 1 1 {cx},{cy - rr}" fill="none" stroke="{OL}" '
            f'stroke-width="{r * 0.3:.1f}" stroke-linecap="round"/>'
            f'<path d="M{cx + rr},{cy} A{rr},{rr} 0 1 1 {cx},{cy - rr}" fill="none" stroke="{WHITE}" '
            f'stroke-width="{r * 0.16:.1f}" stroke-linecap="round"/>'
            + path(f"M{cx - r * 0.08},{cy - rr - r * 0.25} L{cx + r * 0.3},{cy - rr} L{cx - r * 0.08},{cy - rr + r * 0.25} Z",
                   WHITE, 3))


def ic_list(cx, cy, r):
    out = ""
    for i in (-1, 0, 1):
        y = cy + i * r * 0.32
        out += circle(cx - r * 0.35, y, r * 0.09, WHITE, 2.5)
        out += pill(cx - r * 0.18, y - r * 0.09, r * 0.6, r * 0.18, r * 0.09, WHITE, 2.5)
    return out


def ic_pause(cx, cy, r):
    return (pill(cx - r * 0.38, cy - r * 0.45, r * 0.26, r * 0.9, 4, WHITE, 3)
            + pill(cx + r * 0.12, cy - r * 0.45, r * 0.26, r * 0.9, 4, WHITE, 3))


def ic_home(cx, cy, r):
    return (path(f"M{cx - r * 0.5},{cy - r * 0.02} L{cx},{cy - r * 0.5} L{cx + r * 0.5},{cy - r * 0.02} Z", RED, 3)
            + f'<rect x="{cx - r * 0.34:.1f}" y="{cy - r * 0.04:.1f}" width="{r * 0.68:.1f}" height="{r * 0.5:.1f}" '
              f'{st(WHITE, 3)}/>' + f'<rect x="{cx - r * 0.1:.1f}" y="{cy + r * 0.16:.1f}" width="{r * 0.2:.1f}" '
                                    f'height="{r * 0.3:.1f}" {st("#a86b3c", 2)}/>')


def ic_arrow(direction):
    def draw(cx, cy, r):
        k = 1 if direction > 0 else -1
        return path(f"M{cx - k * r * 0.45},{cy - r * 0.18} L{cx},{cy - r * 0.18} L{cx},{cy - r * 0.45} "
                    f"L{cx + k * r * 0.5},{cy} L{cx},{cy + r * 0.45} L{cx},{cy + r * 0.18} L{cx - k * r * 0.45},{cy + r * 0.18} Z",
                    WHITE, 4)
    return draw


def ic_speaker(cx, cy, r):
    return (path(f"M{cx - r * 0.5},{cy - r * 0.2} L{cx - r * 0.25},{cy - r * 0.2} L{cx + r * 0.05},{cy - r * 0.5} "
                 f"L{cx + r * 0.05},{cy + r * 0.5} L{cx - r * 0.25},{cy + r * 0.2} L{cx - r * 0.5},{cy + r * 0.2} Z",
                 WHITE, 2.5)
            + f'<path d="M{cx + r * 0.25},{cy - r * 0.25} Q{cx + r * 0.45},{cy} {cx + r * 0.25},{cy + r * 0.25}" '
              f'fill="none" stroke="{WHITE}" stroke-width="{r * 0.12:.1f}" stroke-linecap="round"/>')


def ic_note(cx, cy, r):
    return (ellipse(cx - r * 0.22, cy + r * 0.3, r * 0.2, r * 0.15, WHITE, 2.5)
            + f'<path d="M{cx - r * 0.04},{cy + r * 0.3} L{cx - r * 0.04},{cy - r * 0.45} Q{cx + r * 0.3},{cy - r * 0.3} '
              f'{cx + r * 0.4},{cy - r * 0.1}" fill="none" stroke="{OL}" stroke-width="{r * 0.2:.1f}" stroke-linecap="round"/>'
            + f'<path d="M{cx - r * 0.04},{cy + r * 0.3} L{cx - r * 0.04},{cy - r * 0.45} Q{cx + r * 0.3},{cy - r * 0.3} '
              f'{cx + r * 0.4},{cy - r * 0.1}" fill="none" stroke="{WHITE}" stroke-width="{r * 0.09:.1f}" stroke-linecap="round"/>')


def crossed(icon):
    def draw(cx, cy, r):
        return (icon(cx, cy, r) + line(cx - r * 0.55, cy - r * 0.55, cx + r * 0.55, cy + r * 0.55, r * 0.28)
                + line(cx - r * 0.55, cy - r * 0.55, cx + r * 0.55, cy + r * 0.55, r * 0.14, RED))
    return draw


def padlock(cx, cy, s):
    return (f'<path d="M{cx - 9 * s},{cy} L{cx - 9 * s},{cy - 8 * s} A{9 * s},{9 * s} 0 0 1 {cx + 9 * s},{cy - 8 * s} '
            f'L{cx + 9 * s},{cy}" fill="none" stroke="{OL}" stroke-width="{7 * s}"/>'
            f'<path d="M{cx - 9 * s},{cy} L{cx - 9 * s},{cy - 8 * s} A{9 * s},{9 * s} 0 0 1 {cx + 9 * s},{cy - 8 * s} '
            f'L{cx + 9 * s},{cy}" fill="none" stroke="#c7c7d6" stroke-width="{3 * s}"/>'
            + pill(cx - 14 * s, cy - 2 * s, 28 * s, 22 * s, 5 * s, GOLD, 3) + circle(cx, cy + 7 * s, 3 * s, OL, 0)
            + line(cx, cy + 8 * s, cx, cy + 14 * s, 3 * s))


# ---------------------------------------------------------------- single pictures
def map_block(kind):
    """Level select block, 144 x 148; the number goes in the middle, the star row hangs at the bottom edge."""
    c = {"": "#ffb640", "sel": "#f08a1c", "dis": "#b9b3c9"}[kind]
    drop = 4 if kind == "sel" else 0
    b = [pill(6, 14, 132, 122, 28, shade(c, 0.6), 4),
         pill(6, 8 + drop, 132, 122, 28, c, 4),
         # The number's white needs a deep face behind it to read at phone size.
         pill(22, 24 + drop, 100, 86, 20, {"": "#ec6f1a", "sel": "#d05410", "dis": "#8a839e"}[kind], 3),
         blob(48, 22 + drop, 22, 6, WHITE, 0.45)]
    if kind == "dis":
        b.append(padlock(116, 112, 0.9))
    return svg(144, 148, "".join(b))


def power_star():
    # A white halo: pale yellow half see-through over the blue sky came out a murky green.
    return svg(64, 64, blob(32, 34, 30, 30, WHITE, 0.55) + ch.star_face(32, 34, 28, YELLOW, 4))


def earned_star():
    """A star of the result row: no halo (pale yellow over the sky turns a murky green), a thicker
    outline and a white glint, so it reads on the sky on its own."""
    return svg(64, 64, ch.star_face(32, 33, 29, YELLOW, 5) + blob(21, 20, 5, 3, WHITE, 0.9))


def crash():
    """The hit mark. It fades in over the scenery, so it is built from white and a dark outline:
    half see-through it is still a pale burst, never a tint that mixes with the green to mud."""
    pts = []
    for i in range(24):
        r = 30 if i % 2 == 0 else 18 + (i % 5)
        a = math.radians(i * 15 - 90)
        pts.append(f"{32 + r * math.cos(a):.1f},{32 + r * math.sin(a):.1f}")
    inner = [f"{32 + (r * 0.55) * math.cos(math.radians(i * 15 - 90)):.1f},"
             f"{32 + (r * 0.55) * math.sin(math.radians(i * 15 - 90)):.1f}"
             for i, r in enumerate([30 if i % 2 == 0 else 20 for i in range(24)])]
    body = (f'<polygon points="{" ".join(pts)}" {st(WHITE, 3.5)}/>'
            f'<polygon points="{" ".join(inner)}" fill="{YELLOW}"/>'
            + group(text(32, 38, "POW", 17, RED, 4), "rotate(-12 32 32)"))
    return svg(64, 64, body)


def lamp():
    """The hero's lamp, drawn in front of him and of the blocks he meets: a clear middle, so he
    stays as sharp and as bright as without it, and a faint warm glow round a thin bright line.
    It stays see-through enough that a block inside the ring keeps its dark frame and its face,
    and the burst of a death seen through it keeps its colours."""
    defs = ('<radialGradient id="g">'
            '<stop offset="0" stop-color="#fff3a8" stop-opacity="0"/>'
            '<stop offset="0.5" stop-color="#fff3a8" stop-opacity="0"/>'
            '<stop offset="0.64" stop-color="#fff6c4" stop-opacity="0.16"/>'
            '<stop offset="0.74" stop-color="#ffe066" stop-opacity="0.12"/>'
            '<stop offset="1" stop-color="#ffd23f" stop-opacity="0"/></radialGradient>')
    body = ('<circle cx="64" cy="64" r="64" fill="url(#g)"/>'
            '<circle cx="64" cy="64" r="40" fill="none" stroke="#fff8d0" stroke-opacity="0.3" stroke-width="1.5"/>')
    return svg(128, 128, body, defs)


def ufo():
    """The saucer: a cast member like the others, with their outline and a body dark enough to
    stand 3:1 on the sky it hangs in, so the beams it drops have a source the eye finds."""
    body = "#5f5a86"
    b = [ellipse(60, 22, 22, 18, "#bfeaff", 3), blob(52, 14, 7, 4, WHITE, 0.8),
         ellipse(60, 36, 56, 14, body, 3.5), ellipse(60, 31, 40, 5, shade(body, 1.35), 0),
         ellipse(60, 46, 26, 7, shade(body, 0.7), 3)]
    for i, x in enumerate((22, 41, 60, 79, 98)):
        b.append(circle(x, 38, 3, ("#ffe89a", "#ffc4dc", "#c4ffcc")[i % 3], 1.5))
    b.insert(1, ch.alien(0.0).join(['<g transform="translate(48 3) scale(0.6)">', '</g>']))
    return svg(120, 60, "".join(b))


def grape():
    b = [path("M20,10 Q22,2 28,1", "none", 3), path("M22,8 C30,-2 40,6 34,10 C30,12 24,12 22,8 Z", GREEN, 2.5)]
    for x, y in ((12, 16), (22, 15), (32, 16), (8, 25), (18, 25), (28, 25), (14, 34), (24, 34), (19, 42)):
        b.append(circle(x + 1, y, 6.5, PURPLE, 2.5) + blob(x - 1, y - 2, 2, 1.5, WHITE, 0.6))
    return svg(40, 48, "".join(b))


def panel_rua():
    """The message panel, 300 x 160: a board with a light spot in the middle where the figure stands."""
    b = [pill(4, 10, 292, 146, 30, shade(CREAM, 0.7), 4), pill(4, 4, 292, 146, 30, CREAM, 4),
         blob(150, 84, 76, 54, "#ffe39a", 0.9)]
    for i, (x, y) in enumerate(((52, 48), (250, 44), (40, 104), (262, 110))):
        b.append(star(x, y, 12 - i * 1.5, (YELLOW, PINK, "#7fd3ff", ORANGE)[i], 3))
    return svg(300, 160, "".join(b))


def figure(mood):
    """The figure of the message panel, 160 x 140. Its sprite sits at (120, 60) or (120, 64) in the
    panel and bobs 10 up, so the figure is drawn right of and above the picture's centre: centred
    in the 300 x 160 panel, clear of its border at the bottom of the bob and at the top."""
    body = ch.vemo(0.0, "stand" if mood == "sad" else "jump", "sad" if mood == "sad" else "joy")
    at = "translate(52 -12) scale(1.68)" if mood == "sad" else "translate(53 -4) scale(1.68)"
    return svg(160, 140, group(body, at))


def lupa_result(mood):
    b = []
    if mood == "win":
        for i, (x, y) in enumerate(((30, 40), (210, 34), (44, 110), (200, 104), (120, 14))):
            b.append(star(x, y, 13 - (i % 2) * 3, (YELLOW, PINK, "#7fd3ff", ORANGE, GOLD)[i], 3))
    else:
        b.append(cloud(182, 30, 0.55))
        for x in (168, 182, 196):
            b.append(path(f"M{x},52 q-3,8 0,10 q3,-2 0,-10 Z", "#7fd3ff", 2))
    b.append(group(ch.lupa(mood), "translate(70 8) scale(1.3)"))
    return svg(240, 140, "".join(b))


def pause_lupa():
    b = [ellipse(160, 270, 130, 22, "#000000", 0, 'fill-opacity="0.15"'),
         pill(40, 200, 240, 70, 30, "#ff9fc4", 4), blob(110, 216, 60, 10, WHITE, 0.4),
         group(ch.lupa("sleep"), "translate(30 10) scale(2.6)")]
    for i, (x, y, s) in enumerate(((232, 70, 34), (262, 40, 26), (284, 16, 20))):
        b.append(text(x, y, "z", s, "#bfe6ff", 4))
    return svg(300, 300, "".join(b))


def home_ball():
    b = [circle(100, 100, 80, "#ff8fc8", 5), blob(100, 100, 78, 78, "#ff8fc8"),
         ellipse(70, 80, 16, 12, shade("#ff8fc8", 0.8), 3), ellipse(126, 130, 22, 14, shade("#ff8fc8", 0.8), 3),
         ellipse(128, 64, 9, 7, shade("#ff8fc8", 0.8), 3), blob(70, 48, 26, 12, WHITE, 0.45),
         f'<path d="M14,118 C40,150 170,120 188,78" fill="none" stroke="{OL}" stroke-width="14" stroke-linecap="round"/>',
         f'<path d="M14,118 C40,150 170,120 188,78" fill="none" stroke="{YELLOW}" stroke-width="7" stroke-linecap="round"/>']
    return svg(200, 200, "".join(b))


def gameover_panel():
    """The survival result, 900 x 600. The scores are light labels (white, teal, pale yellow), so
    the board behind them is a deep one; the border's stars keep clear of the title (500 wide in
    the middle of the top band) and inside the picture."""
    board = "#2c2360"
    b = [pill(6, 16, 888, 578, 48, shade("#7a5cff", 0.6), 6), pill(6, 6, 888, 578, 48, "#7a5cff", 6),
         pill(40, 140, 820, 410, 34, board, 5),
         f'<rect x="70" y="152" width="760" height="18" rx="9" fill="#ffffff" fill-opacity="0.08"/>']
    # Three writing lines at the left for the scores.
    for y in (244, 326, 408):
        b.append(pill(100, 640 - y - 6, 470, 12, 6, shade(board, 1.25), 0))
    for i, x in enumerate((60, 130, 770, 840)):
        b.append(star(x, 60 if i % 2 else 40, 12, (YELLOW, PINK, "#7fd3ff", YELLOW)[i], 3))
    return svg(900, 600, "".join(b))


def trex_icon():
    clip = '<clipPath id="c"><circle cx="100" cy="104" r="90"/></clipPath>'
    head = group(ch.trex(0.0, 1.0), "translate(-190 12) scale(1.4)")
    return svg(200, 200, circle(100, 104, 90, "#ffe39a", 0) + f'<g clip-path="url(#c)">{head}</g>'
               + circle(100, 104, 90, "none", 6), clip)


def icon_vemo():
    return svg(80, 64, circle(40, 32, 29, "#bfe6ff", 4) + group(ch.vemo(0.0, "stand", "happy"),
                                                               "translate(10 -4) scale(0.95)"))


def particle(kind):
    if kind == "sparkle":
        defs = ('<radialGradient id="g"><stop offset="0" stop-color="#fff" stop-opacity="1"/>'
                '<stop offset="1" stop-color="#fff" stop-opacity="0"/></radialGradient>')
        body = ('<circle cx="16" cy="16" r="16" fill="url(#g)"/>'
                '<path d="M16,1 L18,14 L31,16 L18,18 L16,31 L14,18 L1,16 L14,14 Z" fill="#fff"/>')
        return svg(32, 32, body, defs)
    # The burst's pieces and the pickup's stars carry the outline of everything else: the colour
    # the particle system gives them multiplies the white face and leaves the dark rim dark, so
    # they read on the pale sky and on the grass alike.
    if kind == "square":
        return svg(16, 16, f'<rect x="2" y="2" width="12" height="12" rx="2.5" {st(WHITE, 2.5)}/>')
    return svg(32, 32, star(16, 17, 13.5, WHITE, 3, 0.5) + blob(12.5, 12.5, 2.5, 1.6, WHITE, 1))


def empty_star():
    return svg(64, 64, star(32, 34, 28, "#6d5d86", 4, 0.52).replace('fill="#6d5d86"',
                                                                      'fill="#6d5d86" fill-opacity="0.55"'))


def hero_box():
    return svg(24, 32, '<rect width="24" height="32" fill="#ff00ff"/>')


def images():
    img = {}
    img["bg2.png"] = bg_select()
    img["bg4.png"] = bg_level()
    img["bg6.png"] = bg_home()
    img["bg4-bottom.png"] = ground_band(102, seamless=False)
    img["bg4-bottom2.png"] = ground_band(102, seamless=True)
    img["suv-bg1.png"] = survival_sky()
    img["suv-bg2.png"] = survival_hills()
    # What kills is told from what does not by brightness as well as hue: every block face is a
    # clear step darker than the pale scenery (and still 3:1 lighter than the hero's body), framed
    # by dark mortar, so bricks, hills and grass stay apart for a colour-blind player too
    # (tools/shot_contrast.py measures it through a deuteranopia simulation).
    img["brick1.png"] = brick_tile("#ea5a44", OL, "#f47a62")
    img["brick2.png"] = brick_tile("#e6661e", OL, "#f28a45")
    # A saturated violet: a thin bar of it is a bright rod between its dark edges rather than a
    # twig in the tone of the outlines.
    img["brick3.png"] = brick_tile("#9a7cf0", OL, "#b29cf6")
    img["smallCube.png"] = cube_tile()
    img["brickback.png"] = trap_block()
    img["hero.png"] = hero_box()
    img["PowerStar.png"] = power_star()
    img["crash1.png"] = crash()
    img["bglamp.png"] = lamp()
    img["ufo.png"] = ufo()
    img["grape1.png"] = grape()
    img["icon-vemo.png"] = icon_vemo()
    img["bg-rua.png"] = panel_rua()
    img["ongrua1.png"] = figure("sad")
    img["ongrua2.png"] = figure("happy")
    for kind, suffix in (("", ""), ("sel", "-sel"), ("dis", "-dis")):
        img[f"img-map-block{suffix}.png"] = map_block(kind)
    img["lose_lupawin.png"] = lupa_result("win")
    img["lose_lupalose.png"] = lupa_result("lose")
    # The result titles and "PAUSED" on ribbons: their letters against the ribbon, not the sky.
    img["lose_win.png"] = wordart(420, 120, "YOU WIN", 80, "#fff27a", "#ff9b1a", tilt=3, plate="#4a2186")
    img["lose_t.png"] = wordart(420, 120, "YOU LOSE", 72, "#e4f0ff", "#9fb6ff", tilt=3, plate="#26306e")
    img["img-star0.png"] = empty_star()
    img["img-star1.png"] = earned_star()
    img["pauset.png"] = wordart(360, 110, "PAUSED", 80, "#ffffff", "#8fdcff", tilt=3, plate="#1f4f8a")
    img["pause_lupa.png"] = pause_lupa()
    img["home-text.png"] = wordart(480, 180, "HOPDASH", 104, "#fff27a", "#ff7a2e", tilt=6)
    img["home-vemo.png"] = svg(200, 224, group(ch.vemo(0.0, "stand", "joy"), "scale(3.1)"))
    img["home-thanrua.png"] = svg(240, 220, ch.thanrua())
    img["home-kelvar.png"] = svg(200, 240, ch.kelvar())
    img["home-ball.png"] = home_ball()
    img["ball-star.png"] = svg(40, 40, star(20, 21, 17, YELLOW, 3.5, 0.5))
    img["dragon.png"] = svg(200, 240, ch.dragon())
    # Drawn at scale 2 with its number starting 20 units right of its centre: the star keeps left
    # of centre in its box so the two never touch.
    img["mariostar.png"] = svg(24, 24, star(10.5, 12.5, 9.2, GOLD, 2.0, 0.5) + blob(9, 10, 1.8, 1.2, WHITE, 0.9))
    img["gameover-bg.png"] = gameover_panel()
    img["trex-icon.png"] = trex_icon()
    img["gameover-text.png"] = wordart(500, 100, "GAME OVER", 72, "#ffd0c0", "#ff6a5a", tilt=3, plate="#2a1240")
    for kind in ("sparkle", "square", "star"):
        img[f"particle-{kind}.png"] = particle(kind)

    def both(name, fn, sep="-sel"):
        base, ext = name.rsplit(".", 1)
        img[name] = fn(False)
        img[f"{base}{sep}.{ext}"] = fn(True)
    # It stands at (920, 606), its square reaching 2 from the top of the screen and 8 from the right.
    both("img-icon-pause.png", lambda p: round_button(64, BLUE, p, ic_pause, inset=8))
    both("img-nextLevel.png", lambda p: round_button(96, GREEN, p, ic_play))
    both("img-tryagain.png", lambda p: round_button(96, ORANGE, p, ic_retry))
    both("img-list.png", lambda p: round_button(96, BLUE, p, ic_list))
    both("button-home.png", lambda p: round_button(72, TEAL, p, ic_home))
    both("level_btnpre.png", lambda p: round_button(96, ORANGE, p, ic_arrow(-1)), "_hv")
    both("level_btnnext.png", lambda p: round_button(96, ORANGE, p, ic_arrow(1)), "_hv")
    both("button-resume.png", lambda p: button(240, 72, "RESUME", GREEN, p, 34))
    both("button-tryagain.png", lambda p: button(240, 72, "TRY AGAIN", ORANGE, p, 34))
    both("button-mainmenu.png", lambda p: button(240, 72, "MAIN MENU", BLUE, p, 34))
    both("home-button-play.png", lambda p: button(220, 90, "PLAY", GREEN, p, 48))
    both("button-sur.png", lambda p: button(220, 80, "SURVIVAL", RED, p, 36))
    # On the home menu the plain picture is "on" and the "-sel" picture is the crossed "off" look.
    img["button-sound.png"] = round_button(48, PURPLE, False, ic_speaker)
    img["button-sound-sel.png"] = round_button(48, shade(PURPLE, 0.75), False, crossed(ic_speaker))
    img["button-music.png"] = round_button(48, PURPLE, False, ic_note)
    img["button-music-sel.png"] = round_button(48, shade(PURPLE, 0.75), False, crossed(ic_note))
    return img


# ---------------------------------------------------------------- sprite sheets
def sheet(image, frames, columns):
    """Lay frames (name, w, h, markup) on a grid with 2 px gaps. Gives (svg, {name: [x, y, w, h]})."""
    gap = 2
    cell_w = max(f[1] for f in frames)
    cell_h = max(f[2] for f in frames)
    rects, body = {}, []
    for i, (name, w, h, markup) in enumerate(frames):
        x = gap + (i % columns) * (cell_w + gap)
        y = gap + (i // columns) * (cell_h + gap)
        rects[name] = [x, y, w, h]
        body.append(f'<svg x="{x}" y="{y}" width="{w}" height="{h}" viewBox="0 0 {w} {h}" overflow="hidden">'
                    f'{markup}</svg>')
    rows = (len(frames) + columns - 1) // columns
    sw = gap + columns * (cell_w + gap)
    sh = gap + rows * (cell_h + gap)
    return svg(sw, sh, "".join(body)), rects


def sheets():
    """Gives [(document file, image file, svg, document dict)]."""
    out = []

    def doc(sheet_name, image, rects, animations):
        return {"format": "pshs", "version": 1,
                "sheets": {sheet_name: {"image": image, "sprites": rects}},
                "animations": {k: dict(v, sheet=sheet_name) for k, v in animations.items()}}

    # The body is drawn at scale 0.45, 6 units above and 4 left of the 24 x 32 hit box, whose
    # bottom runs 5 above the walking line. So the figure sits low and right in a tall frame:
    # his shoes end 26.5 units below the frame's centre, on the line, and he is centred on the box,
    # a little larger than before so that the face reads.
    # The frame is wider than the figure by his rim on both sides, so the rim of his cap's bill is
    # not cut; the frame's centre, where the body is placed, is unchanged.
    count = iter(range(100))

    def hero(markup, drop=0.0):
        return ch.hero_rim(group(markup, f"translate(14.4,{40 + drop}) scale(1.2)"), f"rim{next(count)}", 5)
    # "vemo-run3" is the picture the hero shows before the first tap of a level, when his hit box
    # stands 3 units higher (8 above the line, not 5): that standing figure is drawn 3 units
    # (6.7 pixels of the frame) lower, so he stands on the line instead of dropping onto it.
    run = [f"vemo-run{i + 1}" if i != 2 else "vemo-stride3" for i in range(6)]
    frames = [(run[i], 96, 130, hero(ch.vemo(i / 6, "run"))) for i in range(6)]
    frames += [("vemo-run3", 96, 130, hero(ch.vemo(0, "stand"), 6.2))]
    frames += [("vemo-jump1", 96, 130, hero(ch.vemo(0, "jump", "joy"))),
               ("vemo-jump2", 96, 130, hero(ch.vemo(0, "jump")))]
    frames += [("vemo-stand1", 96, 130, hero(ch.vemo(0, "stand"))),
               ("vemo-stand2", 96, 130, hero(ch.vemo(0, "stand", blink=True)))]
    s, rects = sheet("vemo-sheet.png", frames, 5)
    out.append(("vemo.pshs", "vemo-sheet.png", s, doc("action", "vemo-sheet.png", rects, {
        "run": {"frames": run, "delay": 0.07, "repeat": 0},
        "jump": {"frames": ["vemo-jump1", "vemo-jump2"], "delay": 0.25, "repeat": 0},
        "stand": {"frames": ["vemo-stand1"] * 5 + ["vemo-stand2"], "delay": 0.25, "repeat": 0},
    })))

    frames = [(f"muc{i + 1}", 40, 32, ch.mouse(i / 4)) for i in range(4)]
    frames += [(f"alien{i + 1}", 40, 52, ch.alien(i / 4)) for i in range(4)]
    frames += [(f"thanlanbay{i + 1}", 120, 70, ch.lizard(k)) for i, k in enumerate((1.0, 0.4, -0.7, 0.4))]
    s, rects = sheet("animals-sheet.png", frames, 4)
    out.append(("animals.pshs", "animals-sheet.png", s, doc("mouse", "animals-sheet.png", rects, {
        "run": {"frames": [f"muc{i + 1}" for i in range(4)], "delay": 0.08, "repeat": 0},
        "run_alien": {"frames": [f"alien{i + 1}" for i in range(4)], "delay": 0.12, "repeat": 0},
        "thanlanbay": {"frames": [f"thanlanbay{i + 1}" for i in range(4)], "delay": 0.1, "repeat": 0},
    })))

    # The run places this frame's centre at y 230 and turns it 20 degrees clockwise: the T-rex is
    # drawn turned back by as much and low in the frame, so that on screen he runs upright with
    # his feet on the turf (the run's line, 12 above the ground strip), not 45 units above it.
    def upright(markup):
        return group(markup, "rotate(-20 130 110) translate(32 24) translate(130 206) scale(0.7) translate(-130 -206)")
    frames = [(f"trex{i + 1}", 260, 220, upright(ch.trex(i / 4))) for i in range(4)]
    frames += [("trex-attack1", 260, 220, upright(ch.trex(0.0, 0.35))),
               ("trex-attack2", 260, 220, upright(ch.trex(0.0, 1.0)))]
    s, rects = sheet("trex-sheet.png", frames, 3)
    out.append(("trex.pshs", "trex-sheet.png", s, doc("run", "trex-sheet.png", rects, {
        "run": {"frames": [f"trex{i + 1}" for i in range(4)], "delay": 0.1, "repeat": 0},
        "attack": {"frames": ["trex-attack1", "trex-attack2"], "delay": 0.15, "repeat": 0},
    })))

    # The puff is placed 46 units above the walking line; it is drawn low in a tall frame so that
    # it rises from the hero's feet.
    frames = [(f"ef492{i}", 64, 120, group(ch.smoke(i / 5), "translate(8,66)")) for i in range(6)]
    s, rects = sheet("FoxSheet.png", frames, 6)
    out.append(("FoxSheet.pshs", "FoxSheet.png", s, doc("khoi", "FoxSheet.png", rects, {
        "khoi": {"frames": [f"ef492{i}" for i in range(6)], "delay": 0.1, "repeat": 1},
    })))

    # The level select shows a strip at scale 0.6 under each block: big stars on a dark plate so
    # that earned and missing stars tell apart on the bright sky at phone size.
    frames = []
    for n in range(6):
        body = pill(2, 2, 206, 44, 22, OL, 0).replace(f'fill="{OL}"', f'fill="{OL}" fill-opacity="0.78"')
        body += "".join(star(25 + 40 * i, 25, 18.5, GOLD if i < n else "#8f84aa", 3, 0.5) for i in range(5))
        body += "".join(blob(21 + 40 * i, 20, 3.5, 2.5, WHITE, 0.6) for i in range(n))
        frames.append((f"star{n}", 210, 48, body))
    s, rects = sheet("nap-star.png", frames, 1)
    out.append(("nap-star.pshs", "nap-star.png", s, doc("star", "nap-star.png", rects, {})))
    return out
