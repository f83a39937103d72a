#!/usr/bin/python3
"""Contact sheet: every PNG of a folder on a grid with its name and size.

    contact.py RESOURCES_DIR OUT.png [CELL_PX] [NAME_FILTER...]

The pictures are embedded in one SVG as data URIs and rendered with rsvg-convert,
over a checkerboard so that transparent parts show.
"""

import base64
import os
import struct
import subprocess
import sys


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise ValueError(f"{path} is not a PNG")
    return struct.unpack(">II", head[16:24])


def make(res_dir, work_dir, out_png, rsvg="rsvg-convert", cell=200, only=()):
    names = sorted(n for n in os.listdir(res_dir) if n.endswith(".png") and (not only or any(o in n for o in only)))
    cols = 6 if cell <= 240 else 3
    label_h = 34
    pad = 10
    rows = (len(names) + cols - 1) // cols
    w, h = cols * cell, rows * (cell + label_h)
    body = [f'<rect width="{w}" height="{h}" fill="#f4f1ea"/>']
    for i, name in enumerate(names):
        x, y = (i % cols) * cell, (i // cols) * (cell + label_h)
        iw, ih = png_size(os.path.join(res_dir, name))
        k = min((cell - 2 * pad) / iw, (cell - 2 * pad) / ih, 2.0)
        dw, dh = iw * k, ih * k
        with open(os.path.join(res_dir, name), "rb") as f:
            data = base64.b64encode(f.read()).decode()
        body.append(f'<rect x="{x + 2}" y="{y + 2}" width="{cell - 4}" height="{cell - 4}" fill="url(#chk)" '
                    f'stroke="#b8b0a0"/>')
        body.append(f'<image x="{x + (cell - dw) / 2:.1f}" y="{y + (cell - dh) / 2:.1f}" width="{dw:.1f}" '
                    f'height="{dh:.1f}" href="data:image/png;base64,{data}" preserveAspectRatio="none"/>')
        body.append(f'<text x="{x + cell / 2}" y="{y + cell + 14}" font-family="DejaVu Sans" font-size="12" '
                    f'text-anchor="middle" fill="#222">{name}</text>')
        body.append(f'<text x="{x + cell / 2}" y="{y + cell + 28}" font-family="DejaVu Sans" font-size="11" '
                    f'text-anchor="middle" fill="#666">{iw}x{ih}</text>')
    defs = ('<pattern id="chk" width="16" height="16" patternUnits="userSpaceOnUse">'
            '<rect width="16" height="16" fill="#ffffff"/><rect width="8" height="8" fill="#dcdcdc"/>'
            '<rect x="8" y="8" width="8" height="8" fill="#dcdcdc"/></pattern>')
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}"><defs>{defs}</defs>'
           f'{"".join(body)}</svg>')
    os.makedirs(work_dir, exist_ok=True)
    src = os.path.join(work_dir, "contact.svg")
    with open(src, "w", encoding="utf-8") as f:
        f.write(svg)
    subprocess.run([rsvg, "-f", "png", "-o", out_png, src], check=True)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    res, out = sys.argv[1], sys.argv[2]
    cell = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    make(res, os.path.dirname(os.path.abspath(out)), out, cell=cell, only=tuple(sys.argv[4:]))
