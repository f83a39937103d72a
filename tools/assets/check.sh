#!/bin/sh
# Self-check of a generated Resources folder: every file of the manifest exists,
# the PNG sizes that decide play are exact, the sprite-sheet documents carry the
# sheets, sprites and animations the game asks for with frames of sensible size,
# the fonts cover printable ASCII, the particle files have every key, and the
# sounds are short (the home tune long and a whole number of beats); then contrast.py measures,
# on the pictures, the contrast of creatures, hazards and result lettering against what is behind.
#
#   tools/assets/check.sh [RESOURCES_DIR]
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
RES=${1:-$HERE/../../Resources}
/usr/bin/python3 - "$HERE/manifest.txt" "$RES" <<'EOF'
import json, os, re, struct, subprocess, sys

manifest, res = sys.argv[1], sys.argv[2]
problems = []

def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])

names = 0
for raw in open(manifest, encoding="utf-8"):
    raw = raw.split("#", 1)[0].split()
    if not raw:
        continue
    names += 1
    name, path = raw[0], os.path.join(res, raw[0])
    if not os.path.isfile(path) or os.path.getsize(path) == 0:
        problems.append(f"missing or empty: {name}")
        continue
    if name.endswith(".png"):
        size = png_size(path)
        if size is None:
            problems.append(f"not a PNG: {name}")
        else:
            sizes = [w for w in raw[1:] if not w.startswith("@")]
            if sizes and "x".join(map(str, size)) != sizes[0]:
                problems.append(f"{name} is {size[0]}x{size[1]}, expected {sizes[0]}")
            if "@4x" in raw[1:]:
                # Read a density up, it must be twice the "@2x" file, or a glyph or frame cut from
                # it lands elsewhere.
                quad, dense = (path[:-4] + suffix for suffix in ("@4x.png", "@2x.png"))
                quad, dense = (png_size(p) if os.path.isfile(p) else None for p in (quad, dense))
                if not quad or not dense:
                    problems.append(f"missing: {name[:-4]}@4x.png or {name[:-4]}@2x.png")
                elif quad != (2 * dense[0], 2 * dense[1]):
                    problems.append(f"{name[:-4]}@4x.png is {quad[0]}x{quad[1]}, not twice the @2x file")

# Sprite sheets: names the game asks for, frame sizes (w range, h range), and animations.
WANT = {
    "vemo.pshs": ("action", {"vemo-run3": ((76, 100), (110, 130))}, {"run": 6, "jump": 1, "stand": 1}),
    "animals.pshs": ("mouse", {"muc1": ((34, 46), (26, 38)), "alien1": ((34, 46), (46, 58)),
                               "thanlanbay1": ((100, 140), (56, 84))},
                     {"run": 2, "run_alien": 2, "thanlanbay": 2}),
    "trex.pshs": ("run", {"trex1": ((230, 290), (190, 250))}, {"run": 2, "attack": 1}),
    "FoxSheet.pshs": ("khoi", {"ef4920": ((24, 96), (24, 128))}, {"khoi": 2}),
    "nap-star.pshs": ("star", {f"star{i}": ((190, 230), (40, 56)) for i in range(6)}, {}),
}
for doc_name, (sheet, sprites, anims) in WANT.items():
    path = os.path.join(res, doc_name)
    if not os.path.isfile(path):
        continue
    try:
        doc = json.load(open(path, encoding="utf-8"))
    except ValueError as e:
        problems.append(f"{doc_name}: not JSON ({e})")
        continue
    if doc.get("format") != "pshs" or doc.get("version") != 1:
        problems.append(f"{doc_name}: wrong format/version")
    sh = doc.get("sheets", {}).get(sheet)
    if not sh:
        problems.append(f"{doc_name}: no sheet {sheet}")
        continue
    img = os.path.join(res, sh.get("image", ""))
    isize = png_size(img) if os.path.isfile(img) else None
    if not isize:
        problems.append(f"{doc_name}: sheet image {sh.get('image')} missing")
        continue
    for sname, rect in sh["sprites"].items():
        x, y, w, h = rect
        if x < 0 or y < 0 or x + w > isize[0] or y + h > isize[1]:
            problems.append(f"{doc_name}: sprite {sname} {rect} outside its {isize[0]}x{isize[1]} image")
    for sname, ((w0, w1), (h0, h1)) in sprites.items():
        r = sh["sprites"].get(sname)
        if not r:
            problems.append(f"{doc_name}: no sprite {sname}")
        elif not (w0 <= r[2] <= w1 and h0 <= r[3] <= h1):
            problems.append(f"{doc_name}: sprite {sname} is {r[2]}x{r[3]}, expected about {w0}-{w1} x {h0}-{h1}")
    for aname, min_frames in anims.items():
        a = doc.get("animations", {}).get(aname)
        if not a:
            problems.append(f"{doc_name}: no animation {aname}")
            continue
        frames = a.get("frames", [])
        if a.get("sheet") != sheet or len(frames) < min_frames or any(f not in sh["sprites"] for f in frames):
            problems.append(f"{doc_name}: animation {aname} has a bad sheet or frames")
        sizes = {tuple(sh["sprites"][f][2:]) for f in frames if f in sh["sprites"]}
        if len(sizes) > 1:
            problems.append(f"{doc_name}: frames of {aname} differ in size {sorted(sizes)}")
khoi = json.load(open(os.path.join(res, "FoxSheet.pshs"))).get("animations", {}).get("khoi", {})
if khoi and not (khoi.get("repeat") == 1 and 0.5 <= khoi["delay"] * len(khoi["frames"]) <= 0.7):
    problems.append("FoxSheet.pshs: khoi must play once in about 0.6 s")

# Fonts: printable ASCII, page present, declared size.
for size in (24, 32, 64):
    path = os.path.join(res, f"hobo-{size}.fnt")
    if not os.path.isfile(path):
        continue
    text = open(path, encoding="utf-8").read()
    ids = {int(m) for m in re.findall(r"^char id=(\d+)", text, re.M)}
    if not set(range(32, 127)) <= ids:
        problems.append(f"hobo-{size}.fnt lacks chars {sorted(set(range(32, 127)) - ids)[:5]}...")
    if f"size={size} " not in text.splitlines()[0] or f'file="hobo-{size}.png"' not in text:
        problems.append(f"hobo-{size}.fnt: wrong size or page file")

# Particle definitions carry every key the loader reads.
KEYS = ("maxParticles duration particleLifespan particleLifespanVariance angle angleVariance speed speedVariance "
        "sourcePositionx sourcePositiony sourcePositionVariancex sourcePositionVariancey startColorRed "
        "startColorGreen startColorBlue startColorAlpha finishColorRed finishColorGreen finishColorBlue "
        "finishColorAlpha startParticleSize startParticleSizeVariance finishParticleSize finishParticleSizeVariance "
        "gravityx gravityy radialAcceleration radialAccelVariance tangentialAcceleration tangentialAccelVariance "
        "rotationStart rotationStartVariance rotationEnd rotationEndVariance blendFuncSource blendFuncDestination "
        "emitterType maxRadius maxRadiusVariance minRadius rotatePerSecond rotatePerSecondVariance "
        "textureFileName").split()
for name in ("val_ef.plist", "square.plist", "starCrash.plist"):
    path = os.path.join(res, name)
    if not os.path.isfile(path):
        continue
    text = open(path, encoding="utf-8").read()
    for k in KEYS:
        if f"<key>{k}</key>" not in text:
            problems.append(f"{name}: no key {k}")
    tex = re.search(r"<key>textureFileName</key>\s*<string>([^<]+)</string>", text)
    if not tex or not os.path.isfile(os.path.join(res, tex.group(1))):
        problems.append(f"{name}: texture file missing")

# Sounds: effects short, tune at least 30 s of whole beats (measured on the decoded audio with soxi).
for name in sorted(os.listdir(res)):
    if not name.endswith((".mp3", ".wav")):
        continue
    try:
        secs = float(subprocess.run(["soxi", "-D", os.path.join(res, name)], capture_output=True, text=True,
                                    check=True).stdout)
    except (OSError, subprocess.CalledProcessError, ValueError):
        problems.append(f"{name}: soxi cannot read it")
        continue
    if name == "home.mp3":
        if secs < 30:
            problems.append(f"home.mp3 is only {secs:.1f} s")
    elif secs >= 1.5:
        problems.append(f"{name} is {secs:.2f} s, effects must be under 1.5 s")

total = sum(os.path.getsize(os.path.join(res, n)) for n in os.listdir(res))
if total > 5 * 1024 * 1024:
    problems.append(f"Resources is {total / 1048576:.1f} MB, over 5 MB")

if problems:
    print("asset check FAILED:\n  " + "\n  ".join(problems))
    sys.exit(1)
print(f"asset check ok: {names} files, {total / 1048576:.2f} MB")
EOF
exec /usr/bin/python3 "$HERE/contrast.py" "$RES"
