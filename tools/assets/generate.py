#!/usr/bin/python3
"""Writes every asset of the game into the Resources folder.

    generate.py --out DIR --work DIR --fontgen EXE --font OTF
                [--rsvg EXE] [--sox EXE] [--lame EXE] [--espeak EXE] [--contact PNG]

Pictures are SVG rendered by rsvg-convert, fonts come from hd_fontgen, sounds
from sox/lame/espeak-ng. All tools run in parallel. The output depends only on
the sources: no time stamps, fixed seeds, sorted keys.

Every picture and font page is written twice: "name.png" at one pixel per
design unit and "name@2x.png" at two, with the same layout, so the game draws
sharp on dense screens and every size it reads stays the same. The pictures
and font pages the game shows enlarged (marked "@4x" in the manifest) get
"name@4x.png" too; the engine reads them a density higher than the screen's.
"""

import argparse
import concurrent.futures as cf
import json
import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keep the source folder clean

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import art  # noqa: E402
import particles  # noqa: E402
import sound  # noqa: E402

# hobo-64 letters the result's verdict, tinted as bright as pure red: its outline is thick enough
# to be what the letters are read against.
FONTS = [("hobo-24", 24, 2), ("hobo-32", 32, 2), ("hobo-64", 64, 6)]


def run(cmd):
    r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if r.returncode != 0:
        raise RuntimeError(f"{' '.join(cmd[:3])} ... failed ({r.returncode}):\n{r.stderr.decode(errors='replace')}")
    return r


def write(path, data):
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(path, mode, **({} if mode == "wb" else {"encoding": "utf-8", "newline": "\n"})) as f:
        f.write(data)


def manifest(marker=None):
    """The file names of the manifest; with a marker ("@4x"), only those whose line carries it."""
    names = []
    with open(os.path.join(HERE, "manifest.txt"), encoding="utf-8") as f:
        for raw in f:
            words = raw.split("#", 1)[0].split()
            if words and (marker is None or marker in words[1:]):
                names.append(words[0])
    return names


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--fontgen", required=True)
    ap.add_argument("--font", required=True)
    ap.add_argument("--rsvg", default="rsvg-convert")
    ap.add_argument("--sox", default="sox")
    ap.add_argument("--lame", default="lame")
    ap.add_argument("--espeak", default="espeak-ng")
    ap.add_argument("--contact", default="")
    a = ap.parse_args()
    start = time.monotonic()
    os.makedirs(a.out, exist_ok=True)
    os.makedirs(a.work, exist_ok=True)

    jobs = []  # (label, [commands run in order])
    enlarged = set(manifest("@4x"))

    def picture(name, text):
        src = os.path.join(a.work, name[:-4] + ".svg")
        write(src, text)
        hd = name[:-4] + "@2x.png"
        cmds = [[a.rsvg, "-f", "png", "-o", os.path.join(a.out, name), src],
                [a.rsvg, "-f", "png", "-z", "2", "-o", os.path.join(a.out, hd), src]]
        if name in enlarged:
            cmds.append([a.rsvg, "-f", "png", "-z", "4", "-o", os.path.join(a.out, name[:-4] + "@4x.png"), src])
        jobs.append((name, cmds))

    for name, text in art.images().items():
        picture(name, text)
    for doc_name, image, text, doc in art.sheets():
        picture(image, text)
        write(os.path.join(a.out, doc_name), json.dumps(doc, indent=2, sort_keys=True) + "\n")
    for name, values in particles.DEFS.items():
        write(os.path.join(a.out, name), particles.plist(values))
    for base, size, outline in FONTS:
        density = "4" if base + ".png" in enlarged else "2"
        jobs.append((base + ".fnt", [[a.fontgen, a.font, str(size), str(outline), "ComicNeue-Bold", a.out, base, density]]))
    tools = {"{sox}": a.sox, "{espeak}": a.espeak, "{tmp}": a.work}
    for name, steps in sound.all_sounds().items():
        wav = os.path.join(a.work if name.endswith(".mp3") else a.out, name.rsplit(".", 1)[0] + ".wav")
        cmds = []
        for step in steps:
            cmd = []
            for arg in step:
                arg = arg.replace("{out}", wav)
                for k, v in tools.items():
                    arg = arg.replace(k, v)
                cmd.append(arg)
            cmds.append(cmd)
        if name.endswith(".mp3"):
            # Mono at 48 kbit/s for the tune: phone speakers, where most players hear it, show no
            # difference from 96, and it is the largest file a phone downloads. Kept at 44.1 kHz
            # (lame would drop to 32 at this rate), so the tune stays a whole number of frames.
            # No replay-gain scan, no tags, so no dates.
            rate = ["-b", "48", "--resample", "44.1"] if name == "home.mp3" else ["-b", "64"]
            cmds.append([a.lame, "--quiet", "--noreplaygain", "-m", "m", *rate, wav, os.path.join(a.out, name)])
        jobs.append((name, cmds))

    def do(job):
        for cmd in job[1]:
            run(cmd)
        return job[0]

    # Long jobs first so the pool drains evenly.
    jobs.sort(key=lambda j: (j[0] != "home.mp3", not j[0].startswith("trex"), j[0]))
    failed = []
    with cf.ThreadPoolExecutor(max_workers=max(4, os.cpu_count() or 4)) as pool:
        for fut in cf.as_completed([pool.submit(do, j) for j in jobs]):
            try:
                fut.result()
            except RuntimeError as e:
                failed.append(str(e))
    if failed:
        sys.exit("asset generation failed:\n" + "\n".join(failed))

    names = manifest() + [n[:-4] + "@2x.png" for n in manifest() if n.endswith(".png")]
    names += [n[:-4] + "@4x.png" for n in enlarged]
    missing = [n for n in names if not os.path.exists(os.path.join(a.out, n))]
    if missing:
        sys.exit("generator did not write: " + ", ".join(missing))
    if a.contact:
        import contact
        contact.make(a.out, a.work, a.contact, a.rsvg)
    print(f"assets: {len(jobs)} jobs in {time.monotonic() - start:.2f} s -> {a.out}")


if __name__ == "__main__":
    main()
