#!/usr/bin/env python3
"""Lays the web build out as a static site that any host can serve:
  package.py --build BUILD_WEB --resources RESOURCES --page host/web --sim HOPDASH_SIM --out SITE [--base URL]

- The assets in packs per screen and screen density, found by running the simulator on a
  resource folder without pictures (the pictures each screen misses): first-Nx holds the small
  files every screen reads and the home menu's pictures that a level or the run shows too,
  home-Nx the home menu's others, common-Nx what two of the level list, a level and the run
  share, select-Nx, level-Nx (its pause menu and result screen too) and survival-Nx each one's
  own, rest-Nx every other picture; effects the sound effects, music the tune. A page fetches one
  density's packs, never both, and each when its screen is near.
- Content-hashed names for everything but index.html and sw.js; the page names them in an inline
  build record with each file's size and SHA-256 (as an integrity string), which the page and the
  service worker check every copy against, so a host may cache the files the page checks for a
  year.
- Precompressed copies (.gz, and .br when Debian's brotli is there) of what compresses.
- The web app manifest, its icons made from the game's own pictures, and the service worker,
  whose cache is named after the build and which carries the build's whole file list.
"""
import argparse
import base64
import concurrent.futures
import gzip
import hashlib
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import urllib.parse

MUSIC = {"home.mp3"}
# Effects the home menu plays (a button's click): the others are the effects pack.
FIRST_EFFECTS = {"button.mp3"}
COMPRESSIBLE = (".js", ".wasm", ".html", ".json", ".webmanifest", ".pack")


def digest(data):
    return hashlib.sha256(data).hexdigest()[:12]


def integrity(data):
    """The file's SHA-256 as browsers write it for subresource integrity."""
    return "sha256-" + base64.b64encode(hashlib.sha256(data).digest()).decode()


def checked(site, name):
    """{url, bytes, integrity} of a file of the site."""
    data = open(os.path.join(site, name), "rb").read()
    return {"url": name, "bytes": len(data), "integrity": integrity(data)}


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return [0, 0]
    w, h = struct.unpack(">II", data[16:24])
    return [w, h]


def density_name(name, suffix):
    stem, dot, ext = name.rpartition(".")
    return f"{stem}{suffix}.{ext}" if dot else name + suffix


def picked(base, scale, files):
    """The file the engine's texture cache reads for a picture at a content scale."""
    quad = density_name(base, "@4x")
    double = density_name(base, "@2x")
    wanted = scale * (2 if quad in files else 1)
    if wanted >= 4:
        return quad
    if wanted >= 2 and double in files:
        return double
    return base


# What the simulator plays to find each screen's pictures (its start options, its script). The
# home menu is where a visit starts; the level list is reached from it, so its own are those the
# home menu did not miss; a level and the survival run can open first (from a link), so they are
# played from their own start.
SCREENS = {
    "home": ([], "wait 6; state"),
    "select": ([], "scene select; wait 4; state"),
    "level": (["--level", "1"], "jump; wait 10; state"),  # a death, then the result screen
    "survival": (["--survival"], "jump; wait 12; state"),
}
# The pause menu's pictures: in a folder without pictures its button has nothing to tap.
PAUSE_MENU = ["pauset.png", "pause_lupa.png", "button-resume.png", "button-resume-sel.png",
              "button-tryagain.png", "button-tryagain-sel.png", "button-mainmenu.png", "button-mainmenu-sel.png"]


def screen_pictures(resources, sim):
    """{pack: pictures}, in the order the packs come: first (what every first screen shows: the
    home menu's pictures a level or the run shows too), home (the home menu's others), common
    (what two of the level list, a level and the run share), then each of those three's own."""
    with tempfile.TemporaryDirectory() as bare:
        for f in os.listdir(resources):
            if not f.endswith(".png"):
                shutil.copy(os.path.join(resources, f), bare)

        def missing(how):
            options, script = how
            out = subprocess.run([sim, "--resources", bare, *options, "-e", script], capture_output=True,
                                 text=True, check=True).stdout
            return set(json.loads(out.strip().splitlines()[-1]).get("missingAssets", []))

        with concurrent.futures.ThreadPoolExecutor(max_workers=len(SCREENS)) as pool:
            found = dict(zip(SCREENS, pool.map(missing, SCREENS.values())))
    found["level"] |= set(PAUSE_MENU)
    home = found["home"]
    later = {n: found[n] - home for n in ("select", "level", "survival")}
    first = home & (found["level"] | found["survival"])
    common = {p for n in later for p in later[n] if sum(p in later[m] for m in later) > 1}
    return {"first": first, "home": home - first, "common": common,
            **{n: later[n] - common for n in later}}


def quantised(resources, cache):
    """{picture: path} of each picture with its colours reduced to a palette by pngquant, for the
    browser only: at quality 90 to 100 the pictures are half the size and a 2x zoom of the title,
    the sky's gradient and the sprite sheets shows no change (PSNR 52 to 68 dB). A picture
    pngquant cannot make smaller, or a machine without pngquant, keeps its optimised original.
    Kept in `cache` by the source's hash, so an unchanged picture is not quantised again."""
    tool = shutil.which("pngquant")
    os.makedirs(cache, exist_ok=True)
    names = [f for f in os.listdir(resources) if f.endswith(".png")]

    def one(f):
        src = os.path.join(resources, f)
        if not tool:
            return f, src
        out = os.path.join(cache, digest(open(src, "rb").read()) + ".png")
        if not os.path.exists(out):
            r = subprocess.run([tool, "--quality", "90-100", "--speed", "3", "--skip-if-larger", "--force",
                                "--output", out + ".tmp", "--", src], capture_output=True)
            if r.returncode != 0 or not os.path.exists(out + ".tmp"):
                shutil.copy(src, out + ".tmp")  # 98/99: not smaller or not within the quality asked
            os.replace(out + ".tmp", out)
        return f, out

    with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 2)) as pool:
        return dict(pool.map(one, names))


def write_pack(site, name, files, resources, sources):
    """Concatenates files into assets/NAME.HASH.pack; returns its record."""
    blob = bytearray()
    index = []
    for f in sorted(files):
        data = open(sources.get(f, os.path.join(resources, f)), "rb").read()
        # name, bytes, picture size: each file follows the one before
        index.append([f, len(data)] + (png_size(data) if f.endswith(".png") else [0, 0]))
        blob += data
    file_name = f"assets/{name}.{digest(bytes(blob))}.pack"
    with open(os.path.join(site, file_name), "wb") as out:
        out.write(blob)
    return {"url": file_name, "bytes": len(blob), "integrity": integrity(bytes(blob)), "files": index}


def hashed_copy(site, src, stem, ext, data=None):
    data = open(src, "rb").read() if data is None else data
    name = f"{stem}.{digest(data)}{ext}"
    with open(os.path.join(site, name), "wb") as out:
        out.write(data)
    return name


def make_icons(site, resources):
    """Square icons from the home menu's sky and hills with a creature of its own on top; the
    creature stays inside the middle 60%, so a maskable crop keeps all of it."""
    icons = {}
    for size in (192, 512, 180, 32):
        name = f"icons/icon-{size}.png"
        creature = round(size * 0.6)
        subprocess.run(["convert", os.path.join(resources, "bg6@2x.png"), "-gravity", "south", "-crop", "1280x1280+0+0",
                        "+repage", "-resize", f"{size}x{size}!",
                        "(", os.path.join(resources, "home-vemo@2x.png"), "-resize", f"{creature}x{creature}", ")",
                        "-gravity", "center", "-composite", "-strip", os.path.join(site, name)], check=True)
        icons[size] = name
    return icons


def make_preview(site, resources, sim):
    """The picture a shared link shows (Open Graph, Twitter card): the home menu as the game
    draws it, from the simulator, at the 1200 by 800 that link previews take in full."""
    with tempfile.TemporaryDirectory() as work:
        shot = os.path.join(work, "home.png")
        subprocess.run([sim, "--resources", resources, "-e", f"wait 2; shot {shot} --scale 2"], capture_output=True,
                       text=True, check=True)
        out = os.path.join(work, "preview.png")
        subprocess.run(["convert", shot, "-resize", "1200x800!", "-strip", out], check=True)
        return hashed_copy(site, out, "preview", ".png")


def compress(site):
    brotli = shutil.which("brotli")
    for root, _, files in os.walk(site):
        for f in files:
            path = os.path.join(root, f)
            if not f.endswith(COMPRESSIBLE):
                continue
            data = open(path, "rb").read()
            gz = gzip.compress(data, 9, mtime=0)
            if len(gz) < len(data) * 0.95:  # pictures already compressed are served as they are
                open(path + ".gz", "wb").write(gz)
                if brotli:
                    subprocess.run([brotli, "-q", "11", "-f", "-o", path + ".br", path], check=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--resources", required=True)
    ap.add_argument("--page", required=True)
    ap.add_argument("--sim", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--base", help="the address the site will be served from: the page's shared links open it")
    a = ap.parse_args()
    if a.base is not None:
        from publish import base_problem  # it goes into the page as it is: checked as the game checks it
        if base_problem(a.base):
            sys.exit(f"package.py: {base_problem(a.base)}")

    site = a.out
    if os.path.isdir(site):
        shutil.rmtree(site)  # old hashed files would pile up
    os.makedirs(os.path.join(site, "assets"))
    os.makedirs(os.path.join(site, "icons"))

    files = {f for f in os.listdir(a.resources) if os.path.isfile(os.path.join(a.resources, f)) and f != "README.md"}
    pictures = sorted(f for f in files if f.endswith(".png") and "@2x." not in f and "@4x." not in f)
    others = sorted(f for f in files if not f.endswith(".png") and f not in MUSIC)
    base = [f for f in others if not (f.endswith((".mp3", ".wav")) and f not in FIRST_EFFECTS)]
    effects = [f for f in others if f not in base]
    screens = screen_pictures(a.resources, a.sim)
    unknown = set().union(*screens.values()) - set(pictures)
    if unknown:
        sys.exit(f"package.py: the game's screens ask for pictures the assets lack: {sorted(unknown)}")
    screens["rest"] = set(pictures) - set().union(*screens.values())

    sources = quantised(a.resources, os.path.join(a.build, "quantised"))
    packs = {}
    for scale in (1, 2):
        for screen, shown in screens.items():
            chosen = [picked(p, scale, files) for p in pictures if p in shown]
            packs[f"{screen}-{scale}x"] = write_pack(site, f"{screen}-{scale}x", (base if screen == "first" else []) + chosen,
                                                    a.resources, sources)
    # Sounds are the same at every density.
    packs["effects"] = write_pack(site, "effects", effects, a.resources, sources)
    packs["music"] = write_pack(site, "music", sorted(MUSIC & files), a.resources, sources)
    # Files no density reads (the plain file of a picture always shown enlarged): the game still
    # asks whether they exist.
    packed = {f[0] for p in packs.values() for f in p["files"]}
    unpacked = [[f, 0] + png_size(open(os.path.join(a.resources, f), "rb").read()) for f in sorted(files - packed)]

    wasm = hashed_copy(site, os.path.join(a.build, "hopdash_web.wasm"), "hopdash_web", ".wasm")
    glue = hashed_copy(site, os.path.join(a.build, "hopdash_web.js"), "hopdash_web", ".js")
    page_js = hashed_copy(site, os.path.join(a.page, "page.js"), "page", ".js")
    runs_js = hashed_copy(site, os.path.join(a.page, "runs.js"), "runs", ".js")
    icons = make_icons(site, a.resources)
    preview = make_preview(site, a.resources, a.sim)

    # The loading screen's title, inline in the page: it shows before any other file arrives.
    # Its browser copy (palette with full alpha, so the outline's edge stays smooth).
    title = open(sources["home-text.png"], "rb").read()
    title_uri = "data:image/png;base64," + base64.b64encode(title).decode()
    # The favicon too: a request of its own would be one more thing a reload can cut short.
    favicon_uri = "data:image/png;base64," + base64.b64encode(open(os.path.join(site, icons[32]), "rb").read()).decode()

    manifest = {
        "name": "Hopdash", "short_name": "Hopdash", "description": "A one-tap jumping game.",
        "start_url": "./", "scope": "./", "display": "fullscreen", "display_override": ["fullscreen", "standalone"],
        "orientation": "landscape", "background_color": "#000000", "theme_color": "#5ec8f2",
        "icons": [{"src": icons[s], "sizes": f"{s}x{s}", "type": "image/png", "purpose": p}
                  for s in (192, 512) for p in ("any", "maskable")],
    }
    manifest_name = hashed_copy(site, None, "manifest", ".webmanifest",
                                (json.dumps(manifest, indent=1) + "\n").encode())

    core = {"wasm": checked(site, wasm), "glue": checked(site, glue)}
    # The page's own scripts, in the order they run: the loader in index.html checks them.
    scripts = [checked(site, page_js), checked(site, runs_js)]
    html = open(os.path.join(a.page, "index.html"), encoding="utf-8").read()
    sw = open(os.path.join(a.page, "sw.js"), encoding="utf-8").read()
    # Any change of any file makes a new build: its worker never shares a cache with another's.
    version = digest(json.dumps([core, {k: v["url"] for k, v in packs.items()}, page_js, runs_js, manifest_name,
                                 digest(html.encode()), digest(sw.encode()), unpacked, a.base or ""]).encode())
    build = {"version": version, **core, "packs": packs, "unpacked": unpacked, "scripts": scripts}
    if a.base:
        build["base"] = a.base

    for key, value in {"@BUILD@": json.dumps(build, separators=(",", ":")),
                       "@MANIFEST@": manifest_name, "@ICON_32@": favicon_uri, "@ICON_180@": icons[180],
                       "@TITLE@": title_uri,
                       # Link previews fetch the picture by itself: a published site names it in full.
                       "@PREVIEW@": urllib.parse.urljoin(a.base, preview) if a.base else preview}.items():
        html = html.replace(key, value)
    open(os.path.join(site, "index.html"), "w", encoding="utf-8").write(html)

    # The service worker keeps this build's files only, each checked against this list: what
    # every visit needs, and per density the module and that density's packs.
    # The icons are left out: the favicon is inline in the page, and the others serve only an
    # install, made with a network.
    core_files = ["index.html", page_js, runs_js, manifest_name]
    density = {d: [wasm, glue] + [packs[f"{n}-{d}x"]["url"] for n in screens] + [packs[n]["url"] for n in ("effects", "music")]
               for d in (1, 2)}
    files = {}
    for name in core_files + density[1] + density[2]:
        record = checked(site, name)
        files["./" if name == "index.html" else name] = [record["bytes"], record["integrity"]]
    core_urls = ["./" if name == "index.html" else name for name in core_files]
    listed = "{\n" + ",\n".join(f"  {json.dumps(k)}: {json.dumps(v)}" for k, v in files.items()) + "\n}"
    for key, value in {"@VERSION@": version, "@FILES@": listed, "@CORE@": json.dumps(core_urls),
                       "@DENSITY@": json.dumps(density)}.items():
        sw = sw.replace(key, value)
    open(os.path.join(site, "sw.js"), "w", encoding="utf-8").write(sw)

    compress(site)
    print(f"package.py: site in {site} (build {version})")


if __name__ == "__main__":
    main()
