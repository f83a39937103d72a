"""The cast, drawn facing right. Each function returns SVG markup in its own box
(the size noted on it); callers scale and place that box."""

import math

from style import (OL, YELLOW, PINK, BLUE, PURPLE, GREEN, TEAL, WHITE, CREAM, RED,
                   ellipse, circle, blob, path, line, group, shade, star)

TAU = 2 * math.pi

# The creatures are dark against the pale scenery they cross (at least 3:1 on every colour of it;
# tools/assets/contrast.py measures it on the generated pictures): value tells them apart from
# the meadow and the hills, not hue alone.
MOUSE_FUR = "#5d5478"
ALIEN_SKIN = "#1a6e4c"
TREX_SKIN = "#245f2c"
LIZARD_SKIN = "#136352"

# The hero is the one thing of his deep wine colour: darker than any scenery or block face he
# passes (at least 3:1 on each; tools/shot_contrast.py measures it on shots), and framed by
# a light rim (hero_rim) that parts him from the dark outlines and creatures.
HERO_BODY = "#5e0a3a"
HERO_BELLY = "#9a2c66"
HERO_ARM = "#74104b"
HERO_RIM = "#fffaf0"


def hero_rim(markup, gid, width):
    """The hero with a light rim `width` wide all round his outline: his own shape grown and
    filled with the rim colour, under him."""
    defs = (f'<filter id="{gid}" filterUnits="userSpaceOnUse" x="-40" y="-40" width="200" height="200" '
            f'color-interpolation-filters="sRGB">'
            f'<feMorphology in="SourceAlpha" operator="dilate" radius="{width}" result="grown"/>'
            f'<feFlood flood-color="{HERO_RIM}"/><feComposite in2="grown" operator="in" result="rim"/>'
            f'<feMerge><feMergeNode in="rim"/><feMergeNode in="SourceGraphic"/></feMerge></filter>')
    return f'<defs>{defs}</defs><g filter="url(#{gid})">{markup}</g>'


def eye(cx, cy, rx, ry, look=(1.5, 0.5), sw=3, closed=False):
    if closed:
        return path(f"M{cx - rx},{cy} Q{cx},{cy + ry * 0.8} {cx + rx},{cy}", "none", sw)
    px, py = look
    return (ellipse(cx, cy, rx, ry, WHITE, sw) + blob(cx + px, cy + py, rx * 0.55, ry * 0.6, OL)
            + blob(cx + px + rx * 0.2, cy + py - ry * 0.3, rx * 0.22, ry * 0.2, WHITE))


# ---------------------------------------------------------------- hero, 64 x 72
def vemo(t=0.0, pose="run", mood="happy", blink=False):
    """The hero: a round wine-red fellow with a blue cap. t is the run phase 0..1."""
    s, c = math.sin(TAU * t), math.cos(TAU * t)
    bob = -abs(s) * 2.5 if pose == "run" else 0
    out = []
    shoe = "#d8433b"
    if pose == "run":
        front = (32 + 12 * s, 64 - max(0, 5 * c))
        back = (32 - 12 * s, 64 - max(0, -5 * c))
        arm_a = 50 * s
    elif pose == "jump":
        front, back = (40, 56), (25, 58)
        arm_a = 0
    else:
        front, back = (40, 65), (25, 65)
        arm_a = 10
    hip = (32, 50 + bob)
    # Back leg and arm first, in a darker tone, so the figure reads in depth.
    out.append(line(hip[0] - 3, hip[1], back[0], back[1] - 2, 6))
    out.append(ellipse(back[0] + 2, back[1], 7, 4.5, shade(shoe, 0.75), 3))
    def arm(sx, sy, a_deg, tone):
        a = math.radians(a_deg)
        hx, hy = sx + 9 * math.sin(a), sy + 9 * math.cos(a)
        return (line(sx, sy, hx, hy, 7) + line(sx, sy, hx, hy, 3.5, HERO_ARM)
                + circle(hx, hy, 3.5, tone, 2.5))
    cy = 37 + bob
    out.append(line(hip[0] + 3, hip[1], front[0], front[1] - 2, 6))
    out.append(arm(17, cy + 9, -arm_a if pose == "run" else (-125 if pose == "jump" else -40), "#e8b27a"))
    # Body.
    out.append(ellipse(32, cy, 21, 20, HERO_BODY, 4))
    out.append(blob(36, cy + 7, 12, 9, HERO_BELLY))
    out.append(blob(24, cy - 9, 6, 4, WHITE, 0.5))
    # Cap with its bill pointing the way he runs.
    out.append(path(f"M14.5,{cy - 10} C15,{cy - 27} 49,{cy - 27} 49.5,{cy - 10} Q32,{cy - 14} 14.5,{cy - 10} Z", BLUE, 4))
    out.append(ellipse(52, cy - 11, 9, 3.2, shade(BLUE, 0.8), 3))
    out.append(circle(30, cy - 23, 3, "#ffe14d", 2))
    # Face.
    if mood == "sad":
        out.append(eye(38, cy - 3, 4, 5, (1, 1.5), 2.5))
        out.append(eye(48, cy - 3, 4, 5, (1, 1.5), 2.5))
        out.append(line(34, cy - 9, 40, cy - 7, 2.5))
        out.append(line(52, cy - 9, 46, cy - 7, 2.5))
        out.append(path(f"M39,{cy + 9} Q44,{cy + 5} 49,{cy + 9}", "none", 2.5))
        out.append(path(f"M35,{cy + 3} q-2,5 0,7 q2,-2 0,-7 Z", "#7fd3ff", 1.5))
    else:
        out.append(eye(38, cy - 3, 4, 5.5, (1.5, 0), 2.5, closed=blink))
        out.append(eye(48, cy - 3, 4, 5.5, (1.5, 0), 2.5, closed=blink))
        if mood == "joy":
            out.append(path(f"M37,{cy + 5} Q44,{cy + 15} 51,{cy + 5} Z", "#b3263a", 2.5))
        else:
            out.append(path(f"M38,{cy + 6} Q44,{cy + 11} 50,{cy + 6}", "none", 2.5))
        out.append(blob(33, cy + 6, 3, 2, PINK, 0.8))
        out.append(blob(53, cy + 6, 3, 2, PINK, 0.8))
    # Front shoe and arm over the body.
    out.append(ellipse(front[0] + 2, front[1], 7.5, 4.5, shoe, 3))
    out.append(arm(43, cy + 14, 20 + arm_a if pose == "run" else (125 if pose == "jump" else 35), "#ffd9a0"))
    return "".join(out)


# ---------------------------------------------------------------- companion, 100 x 100
def lupa(mood="win"):
    """Lupa: a round yellow cat-like friend."""
    out = []
    body = "#ffd84a"
    # Tail.
    out.append(path("M22,78 C2,74 4,50 14,48 C10,60 16,70 28,70 Z", shade(body, 0.9), 3.5))
    # Ears.
    out.append(path("M26,36 L24,8 L46,26 Z", body, 3.5))
    out.append(path("M74,36 L76,8 L54,26 Z", body, 3.5))
    out.append(path("M29,29 L28,16 L38,25 Z", PINK, 0))
    out.append(path("M71,29 L72,16 L62,25 Z", PINK, 0))
    # Arms behind the body when cheering.
    if mood == "win":
        out.append(path("M26,56 L10,30", "none", 7))
        out.append(circle(10, 28, 5, body, 3))
        out.append(path("M74,56 L90,30", "none", 7))
        out.append(circle(90, 28, 5, body, 3))
    # Body.
    out.append(ellipse(50, 60, 34, 32, body, 4))
    out.append(blob(50, 72, 18, 14, "#fff1b8"))
    out.append(blob(36, 42, 8, 5, WHITE, 0.55))
    # Feet.
    out.append(ellipse(36, 91, 10, 5, shade(body, 0.85), 3))
    out.append(ellipse(64, 91, 10, 5, shade(body, 0.85), 3))
    # Face.
    if mood == "win":
        out.append(path("M34,52 Q39,45 44,52", "none", 3))
        out.append(path("M56,52 Q61,45 66,52", "none", 3))
        out.append(path("M40,60 Q50,76 60,60 Z", "#b3263a", 3))
    elif mood == "lose":
        out.append(eye(39, 52, 5, 6, (0, 2), 2.5))
        out.append(eye(61, 52, 5, 6, (0, 2), 2.5))
        out.append(line(32, 42, 42, 45, 3))
        out.append(line(68, 42, 58, 45, 3))
        out.append(path("M42,68 Q50,61 58,68", "none", 3))
        out.append(path("M33,58 q-4,9 0,12 q4,-3 0,-12 Z", "#7fd3ff", 2))
        out.append(path("M67,58 q-4,9 0,12 q4,-3 0,-12 Z", "#7fd3ff", 2))
    else:  # sleepy
        out.append(path("M33,53 Q39,58 45,53", "none", 3))
        out.append(path("M55,53 Q61,58 67,53", "none", 3))
        out.append(ellipse(50, 65, 4, 3, "#b3263a", 2.5))
    # Whiskers and cheeks.
    for dy in (-2, 3):
        out.append(line(22, 60 + dy, 30, 61 + dy / 2, 2))
        out.append(line(78, 60 + dy, 70, 61 + dy / 2, 2))
    out.append(blob(32, 64, 4, 2.5, PINK, 0.8))
    out.append(blob(68, 64, 4, 2.5, PINK, 0.8))
    out.append(ellipse(50, 58, 3, 2, "#ff6f91", 1.5))
    if mood != "win":
        out.append(circle(27, 70, 5, body, 3))
        out.append(circle(73, 70, 5, body, 3))
    return "".join(out)


# ---------------------------------------------------------------- home friends
def thanrua():
    """The old turtle, 240 x 220, waving."""
    out = []
    skin = "#8fdc6a"
    for fx in (58, 158):  # stubby legs under the shell
        out.append(f'<rect x="{fx - 16}" y="150" width="32" height="46" rx="14" fill="{skin}" stroke="{OL}" '
                   f'stroke-width="4"/>')
        out.append(ellipse(fx + 4, 198, 20, 10, skin, 4))
    out.append(path("M24,150 L4,160 L26,166 Z", skin, 4))  # tail
    out.append(path("M180,120 C200,110 206,84 200,70", "none", 22))   # neck outline
    out.append(path("M180,120 C200,110 206,84 200,70", "none", 14, f'stroke="{skin}"'))
    out.append(path("M180,120 C200,110 206,84 200,70", skin, 0))
    # Shell.
    out.append(path("M20,160 C20,60 196,60 196,160 Z", "#4fae4a", 5))
    out.append(path("M30,160 C32,170 184,170 186,160 Z", "#d9c27a", 4))
    for cx, cy in ((108, 92), (68, 124), (148, 124), (108, 140)):
        out.append(path(" ".join(
            (("M" if i == 0 else "L") + f"{cx + 20 * math.cos(math.radians(60 * i)):.1f},"
             f"{cy + 17 * math.sin(math.radians(60 * i)):.1f}") for i in range(6)) + " Z", "#7cd36a", 3))
    out.append(blob(76, 92, 18, 8, WHITE, 0.35))
    # Head with spectacles and a white beard.
    out.append(ellipse(200, 62, 32, 28, skin, 4))
    out.append(path("M186,80 Q204,118 220,80 Z", WHITE, 3))
    out.append(circle(194, 54, 9, WHITE, 3))
    out.append(circle(216, 54, 9, WHITE, 3))
    out.append(line(203, 54, 207, 54, 3))
    out.append(blob(196, 55, 3.5, 4, OL))
    out.append(blob(218, 55, 3.5, 4, OL))
    out.append(path("M196,74 Q206,82 216,74", "none", 3))
    out.append(blob(184, 68, 5, 3, PINK, 0.8))
    # Waving hand.
    out.append(path("M150,150 C170,150 186,150 196,128", "none", 14))
    out.append(path("M150,150 C170,150 186,150 196,128", "none", 8, f'stroke="{skin}"'))
    out.append(circle(198, 124, 9, skin, 4))
    return "".join(out)


def kelvar():
    """Kelvar: a tall friendly purple monster, 200 x 240."""
    out = []
    fur = PURPLE
    out.append(ellipse(70, 224, 26, 12, shade(fur, 0.8), 4))
    out.append(ellipse(134, 224, 26, 12, shade(fur, 0.8), 4))
    out.append(path("M40,120 C10,110 8,80 20,70", "none", 16))
    out.append(path("M40,120 C10,110 8,80 20,70", "none", 9, f'stroke="{fur}"'))
    out.append(circle(20, 66, 10, fur, 4))
    out.append(path("M62,54 L54,14 L80,44 Z", YELLOW, 4))
    out.append(path("M138,54 L146,14 L120,44 Z", YELLOW, 4))
    out.append(path("M30,220 C20,120 40,40 100,40 C160,40 180,120 170,220 Z", fur, 5))
    out.append(path("M62,210 C56,150 70,120 100,120 C130,120 144,150 138,210 Z", "#c9b2ff", 0))
    for i in range(5):
        out.append(path(f"M{70 + i * 15},150 l6,6 l6,-6", "none", 2.5, 'stroke-opacity="0.35"'))
    out.append(blob(66, 74, 14, 8, WHITE, 0.35))
    out.append(eye(80, 92, 14, 16, (3, 2), 3.5))
    out.append(eye(122, 92, 14, 16, (3, 2), 3.5))
    out.append(path("M70,122 Q101,150 132,122 Z", "#7a2045", 4))
    out.append(path("M84,124 l4,8 l4,-8 Z M110,124 l4,8 l4,-8 Z", WHITE, 2))
    out.append(blob(62, 116, 8, 5, PINK, 0.8))
    out.append(blob(140, 116, 8, 5, PINK, 0.8))
    out.append(path("M166,130 C190,120 196,100 190,86", "none", 16))
    out.append(path("M166,130 C190,120 196,100 190,86", "none", 9, f'stroke="{fur}"'))
    out.append(circle(188, 82, 10, fur, 4))
    return "".join(out)


# ---------------------------------------------------------------- creatures
def mouse(t):
    """Grey mouse, 40 x 32, running right."""
    s = math.sin(TAU * t)
    out = []
    fur = MOUSE_FUR
    out.append(path(f"M6,21 C0,20 0,{10 + 3 * s:.1f} 4,{6 + 3 * s:.1f}", "none", 2.2))
    for k, (bx, ph) in enumerate(((11, 0.0), (25, 0.5))):
        off = 5 * math.sin(TAU * (t + ph))
        out.append(line(bx, 24, bx - off, 29, 3.2, shade(fur, 0.55)))
    out.append(ellipse(18, 20, 13, 8.5, fur, 2.5))
    out.append(blob(15, 17, 6, 3, WHITE, 0.45))
    out.append(ellipse(29, 17, 8, 7, fur, 2.5))
    out.append(circle(26, 9, 5, fur, 2.5))
    out.append(blob(26, 9.5, 2.6, 2.6, PINK))
    out.append(circle(37.5, 18.5, 2, "#ff6f91", 1.5))
    # On the dark fur the eye needs its white to show.
    out.append(ellipse(32, 15.5, 2.2, 2.6, WHITE, 1))
    out.append(blob(32.6, 15.8, 1.2, 1.6, OL))
    for k, (bx, ph) in enumerate(((14, 0.25), (28, 0.75))):
        off = 5 * math.sin(TAU * (t + ph))
        out.append(line(bx, 25, bx + off, 30, 3.2))
    return "".join(out)


def alien(t):
    """Little green alien, 40 x 52, walking right."""
    s = math.sin(TAU * t)
    bob = -abs(s) * 1.5
    out = []
    skin = ALIEN_SKIN
    out.append(line(16, 40 + bob, 16 - 4 * s, 49, 4))
    out.append(line(24, 40 + bob, 24 + 4 * s, 49, 4))
    out.append(ellipse(16 - 4 * s, 49.5, 4, 2, skin, 2))
    out.append(ellipse(24 + 4 * s + 1, 49.5, 4, 2, skin, 2))
    out.append(ellipse(20, 36 + bob, 9, 8, skin, 2.5))
    out.append(line(27, 34 + bob, 33, 30 + bob + 3 * s, 3))
    out.append(line(13, 34 + bob, 8, 38 + bob - 3 * s, 3))
    out.append(line(14, 8 + bob, 10, 2 + bob, 2))
    out.append(line(26, 8 + bob, 30, 2 + bob, 2))
    out.append(circle(10, 2.5 + bob, 2.2, YELLOW, 1.5))
    out.append(circle(30, 2.5 + bob, 2.2, YELLOW, 1.5))
    out.append(ellipse(20, 18 + bob, 15, 12, skin, 2.5))
    out.append(blob(14, 12 + bob, 5, 3, WHITE, 0.45))
    out.append(ellipse(21, 18 + bob, 4, 5.5, OL, 1.5, 'transform="rotate(-15 21 18)"'))
    out.append(ellipse(30, 18 + bob, 3.5, 5, OL, 1.5, 'transform="rotate(15 30 18)"'))
    out.append(blob(22, 16 + bob, 1.3, 1.6, WHITE))
    out.append(blob(31, 16 + bob, 1.2, 1.5, WHITE))
    out.append(path(f"M22,25.5 Q26,28 30,25.5", "none", 1.8))
    return "".join(out)


def lizard(a):
    """Flying lizard, 120 x 70, flapping. a is the wing position: 1 up, 0 level, -1 down."""
    out = []
    skin = LIZARD_SKIN
    wing = "#ffa24a"

    def wing_path(dx, tone):
        tip_y = 34 - 30 * a if abs(a) > 0.2 else 20
        mid_y = 34 - 16 * a if abs(a) > 0.2 else 28
        return path(f"M{50 + dx},34 L{40 + dx},{mid_y:.1f} L{54 + dx},{tip_y:.1f} L{64 + dx},{mid_y + 4:.1f} "
                    f"L{76 + dx},{tip_y + 6:.1f} L{72 + dx},34 Z", tone, 2.5)
    out.append(wing_path(-6, shade(wing, 0.75)))
    out.append(path("M34,40 C20,44 10,52 2,48 C10,58 24,54 38,48 Z", skin, 2.5))
    out.append(line(50, 46, 46, 58, 3.2))
    out.append(line(72, 46, 76, 57, 3.2))
    out.append(ellipse(58, 41, 26, 10, skin, 3))
    out.append(blob(60, 46, 16, 4, "#c8f5e6"))
    for i in range(4):
        out.append(path(f"M{44 + i * 8},32 l4,-5 l4,5", skin, 2))
    out.append(ellipse(92, 35, 15, 10, skin, 3))
    out.append(path("M96,40 Q104,44 110,38", "none", 2))
    out.append(eye(95, 31, 4, 4.5, (1.2, 0.3), 2))
    out.append(blob(88, 38, 3, 2, PINK, 0.8))
    out.append(wing_path(4, wing))
    return "".join(out)


def trex(t=0.0, jaw=0.0):
    """The T-rex, 260 x 220, running right. jaw 0..1 opens the mouth."""
    s, c = math.sin(TAU * t), math.cos(TAU * t)
    bob = -abs(c) * 4
    out = []
    skin = TREX_SKIN
    dark = shade(skin, 0.72)
    belly = "#d8f08a"

    def leg(hx, hy, phase, tone):
        k = math.sin(TAU * (t + phase))
        lift = max(0.0, math.cos(TAU * (t + phase))) * 14
        fx, fy = hx + 26 * k, 206 - lift
        kx, ky = (hx + fx) / 2 - 10, (hy + fy) / 2 + 4
        return (path(f"M{hx},{hy} Q{kx:.1f},{ky:.1f} {fx:.1f},{fy - 8:.1f}", "none", 26)
                + path(f"M{hx},{hy} Q{kx:.1f},{ky:.1f} {fx:.1f},{fy - 8:.1f}", "none", 18, f'stroke="{tone}"')
                + path(f"M{fx - 14:.1f},{fy:.1f} Q{fx:.1f},{fy - 14:.1f} {fx + 18:.1f},{fy:.1f} Z", tone, 4))
    out.append(leg(110, 140 + bob, 0.5, dark))
    out.append(path(f"M80,{110 + bob} C40,{100 + bob} 20,{120 + bob + 8 * s:.1f} 2,{126 + bob + 10 * s:.1f} "
                    f"C30,{150 + bob} 60,{150 + bob} 90,{146 + bob} Z", skin, 5))
    out.append(ellipse(120, 124 + bob, 58, 42, skin, 5, f'transform="rotate(-18 120 {124 + bob})"'))
    out.append(blob(132, 140 + bob, 34, 20, belly))
    for i in range(5):
        out.append(path(f"M{70 + i * 18},{94 + bob - i * 6} l8,-12 l8,8", "#ff8a3d", 3))
    out.append(blob(100, 104 + bob, 18, 8, WHITE, 0.3))
    # Head: skull on top, jaw hinged at the back.
    hx, hy = 170, 60 + bob
    open_deg = 32 * jaw
    jaw_d = (f"M{hx},{hy + 26} L{hx + 76},{hy + 30} Q{hx + 80},{hy + 46} {hx + 64},{hy + 50} "
             f"L{hx + 10},{hy + 50} Q{hx - 8},{hy + 44} {hx},{hy + 26} Z")
    jaw_g = path(jaw_d, skin, 5)
    if jaw > 0:
        teeth = "".join(f'<path d="M{hx + 20 + i * 12},{hy + 30} l5,-9 l5,9 Z" {""}fill="#ffffff" '
                        f'stroke="{OL}" stroke-width="2" stroke-linejoin="round"/>' for i in range(5))
        jaw_g = path(jaw_d, skin, 5) + teeth
        out.append(path(f"M{hx + 6},{hy + 24} L{hx + 78},{hy + 28} L{hx + 10},{hy + 50} Z", "#a3243e", 0,
                        f'transform="rotate({open_deg * 0.6:.1f} {hx} {hy + 26})"'))
    out.append(group(jaw_g, f"rotate({open_deg:.1f} {hx} {hy + 26})"))
    out.append(leg(138, 148 + bob, 0.0, skin))
    out.append(path(f"M150,{118 + bob} q16,6 18,18", "none", 10))
    out.append(path(f"M150,{118 + bob} q16,6 18,18", "none", 5, f'stroke="{skin}"'))
    skull = (f"M{hx - 28},{hy + 40} C{hx - 34},{hy - 10} {hx + 10},{hy - 34} {hx + 50},{hy - 26} "
             f"C{hx + 84},{hy - 20} {hx + 90},{hy + 10} {hx + 84},{hy + 28} L{hx},{hy + 26} "
             f"C{hx - 6},{hy + 34} {hx - 18},{hy + 44} {hx - 28},{hy + 40} Z")
    out.append(path(skull, skin, 5))
    if jaw > 0:
        out.append("".join(f'<path d="M{hx + 16 + i * 12},{hy + 26} l5,9 l5,-9 Z" fill="#ffffff" '
                           f'stroke="{OL}" stroke-width="2" stroke-linejoin="round"/>' for i in range(6)))
    else:
        out.append(path(f"M{hx + 20},{hy + 27} Q{hx + 50},{hy + 34} {hx + 80},{hy + 27}", "none", 3))
        out.append("".join(f'<path d="M{hx + 30 + i * 14},{hy + 28} l4,6 l4,-6 Z" fill="#ffffff" '
                           f'stroke="{OL}" stroke-width="1.5" stroke-linejoin="round"/>' for i in range(3)))
    out.append(blob(hx + 18, hy - 10, 16, 7, WHITE, 0.3))
    out.append(eye(hx + 36, hy - 4, 9, 10, (3, 1), 3))
    out.append(path(f"M{hx + 24},{hy - 18} L{hx + 48},{hy - 12}", "none", 5))
    out.append(blob(hx + 76, hy - 4, 3, 2, OL))
    out.append(blob(hx + 20, hy + 14, 7, 4, PINK, 0.7))
    return "".join(out)


def dragon():
    """A chubby little dragon, 200 x 240, for the level select."""
    out = []
    skin = "#ff7a59"
    out.append(path("M70,90 L10,40 L30,100 L4,96 L40,134 Z", "#ffc94a", 4))
    out.append(path("M130,90 L190,40 L170,100 L196,96 L160,134 Z", "#ffc94a", 4))
    out.append(path("M60,200 C20,206 10,190 16,170 C24,186 40,188 64,184 Z", skin, 4))
    out.append(path("M16,170 l-10,-6 l8,-6 Z", "#ffc94a", 3))
    out.append(ellipse(100, 160, 52, 58, skin, 5))
    out.append(ellipse(100, 172, 32, 38, "#ffe3a3", 3))
    for i in range(4):
        out.append(path(f"M76,{150 + i * 14} Q100,{156 + i * 14} 124,{150 + i * 14}", "none", 2.5,
                        'stroke-opacity="0.5"'))
    out.append(ellipse(72, 220, 18, 11, shade(skin, 0.85), 4))
    out.append(ellipse(128, 220, 18, 11, shade(skin, 0.85), 4))
    out.append(path("M66,26 L58,2 L80,18 Z", "#ffc94a", 4))
    out.append(path("M134,26 L142,2 L120,18 Z", "#ffc94a", 4))
    out.append(ellipse(100, 62, 46, 40, skin, 5))
    out.append(ellipse(100, 82, 26, 16, "#ffb08f", 3))
    out.append(blob(92, 80, 3, 3, OL))
    out.append(blob(108, 80, 3, 3, OL))
    out.append(eye(80, 52, 11, 13, (2, 2), 3))
    out.append(eye(120, 52, 11, 13, (2, 2), 3))
    out.append(blob(70, 32, 10, 5, WHITE, 0.4))
    out.append(path("M88,94 Q100,102 112,94", "none", 3))
    out.append(blob(60, 74, 7, 4, PINK, 0.8))
    out.append(blob(140, 74, 7, 4, PINK, 0.8))
    out.append(ellipse(56, 150, 10, 14, skin, 4, 'transform="rotate(30 56 150)"'))
    out.append(ellipse(144, 150, 10, 14, skin, 4, 'transform="rotate(-30 144 150)"'))
    return "".join(out)


def smoke(t):
    """Smoke puff at phase t 0..1 in a 48 x 48 box: grows, lightens and fades. One puffy shape: every
    circle's rim first, then every fill over them, so only the outer edge shows, and the whole
    puff fades as one (the group's opacity), not as see-through circles that each show their rim."""
    r = 8 + 10 * t
    alpha = 1.0 - 0.85 * t
    fill = shade("#eeeaf7", 1 + 0.6 * t)
    parts = [(24 + dx * (0.5 + t), 28 + dy * (0.5 + t) - 6 * t, r * k)
             for dx, dy, k in ((-8, 4, 0.8), (8, 4, 0.85), (0, -5, 1.0), (-4, 8, 0.7), (6, -2, 0.75))]
    rim = 2 * (3 - 1.5 * t)
    rims = "".join(circle(x, y, rr, "#9a90b3", rim, 'stroke="#9a90b3"') for x, y, rr in parts)
    fills = "".join(blob(x, y, rr, rr, fill) for x, y, rr in parts)
    return f'<g opacity="{alpha:.2f}">{rims}{fills}</g>'


def star_face(cx, cy, r, fill=YELLOW, sw=4):
    """A happy star with eyes."""
    return (star(cx, cy, r, fill, sw, 0.52) + blob(cx - r * 0.2, cy - r * 0.28, r * 0.2, r * 0.1, WHITE, 0.6)
            + blob(cx - r * 0.18, cy - r * 0.02, r * 0.07, r * 0.11, OL)
            + blob(cx + r * 0.18, cy - r * 0.02, r * 0.07, r * 0.11, OL)
            + path(f"M{cx - r * 0.14},{cy + r * 0.16} Q{cx},{cy + r * 0.28} {cx + r * 0.14},{cy + r * 0.16}", "none",
                   max(1.5, sw * 0.6)))


__all__ = ["vemo", "lupa", "thanrua", "kelvar", "mouse", "alien", "lizard", "trex", "dragon", "smoke", "star_face",
           "eye", "RED", "CREAM", "GREEN"]
