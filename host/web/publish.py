#!/usr/bin/env python3
"""Puts a packed site into the folder a player uploads to a static host:
  publish.py --check-base URL            is URL an address a link may start with (exit 2 if not)
  publish.py --check-folder DIR          may the site be written into DIR (exit 2 if not)
  publish.py --site SITE --to DIR        copy SITE into DIR

DIR must be new, empty (hidden entries such as a .git aside) or one an earlier publish wrote: the
files that publish wrote and this one does not (old content-hashed names) go, anything else a
player put there since (a CNAME, a README) stays. The files written are listed in
DIR/.hopdash-site for the next publish. A file of the site's names that no publish wrote is
never overwritten: the publish is refused.
"""
import argparse
import os
import shutil
import sys

LIST = ".hopdash-site"
# The same rule as the game's (common/ReplayLink's checkBase): links are pasted as they are into
# chats, pages and shell lines, and the address goes into the page.
LONGEST = 2000
REFUSED_CHARS = set("\"'`<>\\")


def base_problem(base):
    """None when base may start a link, else the sentence that says why not."""
    name = f'the page address "{base}"' if len(base) <= 80 else f"the page address ({len(base)} characters)"
    if len(base) > LONGEST:
        return f"{name} is too long for a page address"
    if any(ord(c) <= 0x20 or ord(c) >= 0x7f or c in REFUSED_CHARS for c in base):
        return (f"{name} may not hold spaces, quotes, angle brackets, backslashes or characters outside "
                "printable ASCII (write them %-escaped)")
    if base.startswith("https://"):
        after = 8
    elif base.startswith("http://"):
        after = 7
    else:
        return f"{name} must start with https:// or http://"
    rest = base[after:]
    if not rest or rest[0] in "/?#":
        return f"{name} names no host after its http(s)://"
    return None


def earlier(dest):
    """The files an earlier publish wrote into dest (relative paths)."""
    try:
        with open(os.path.join(dest, LIST), encoding="utf-8") as f:
            return {line.rstrip("\n") for line in f if line.strip()}
    except FileNotFoundError:
        return set()


def site_files(site):
    out = set()
    for root, _, files in os.walk(site):
        for f in files:
            out.add(os.path.relpath(os.path.join(root, f), site))
    return out


def folder_problem(dest, names=()):
    """None when the site (its files named in names) may be written into dest, else why not: dest
    must be new, empty (but for hidden entries such as a .git of the host's repository) or one an
    earlier publish wrote, and no file of the site may be one that no publish wrote."""
    if os.path.exists(dest) and not os.path.isdir(dest):
        return f"{dest} is a file, not a folder"
    if not os.path.isdir(dest):
        return None
    again = "give a new or empty folder, or the one you published to before"
    if not os.path.isfile(os.path.join(dest, LIST)):
        held = sorted(e for e in os.listdir(dest) if not e.startswith("."))
        if held:
            shown = ", ".join(held[:3]) + (" ..." if len(held) > 3 else "")
            return f"{dest} already holds files ({shown}) and no earlier publish wrote there: {again}"
        return None
    ours = earlier(dest)
    foreign = sorted(n for n in names if os.path.lexists(os.path.join(dest, n)) and n not in ours)
    if foreign:
        shown = ", ".join(foreign[:3]) + (" ..." if len(foreign) > 3 else "")
        return f"{dest} already holds {shown}, which no earlier publish wrote: {again}"
    return None


def publish(site, dest):
    new = site_files(site)
    problem = folder_problem(dest, sorted(new))
    if problem:
        return problem
    os.makedirs(dest, exist_ok=True)
    dest = os.path.realpath(dest)
    old = earlier(dest)
    for rel in sorted(old - new):
        path = os.path.join(dest, rel)
        # Only plain files inside dest: a list changed by hand must not reach outside it.
        inside = os.path.realpath(path).startswith(dest + os.sep)
        if inside and os.path.isfile(path) and not os.path.islink(path):
            os.remove(path)
            parent = os.path.dirname(path)
            while parent.startswith(dest + os.sep) and os.path.isdir(parent) and not os.listdir(parent):
                os.rmdir(parent)
                parent = os.path.dirname(parent)
    for rel in sorted(new):
        target = os.path.join(dest, rel)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(os.path.join(site, rel), target + ".part")
        os.replace(target + ".part", target)
    with open(os.path.join(dest, LIST + ".part"), "w", encoding="utf-8") as f:
        f.write("".join(rel + "\n" for rel in sorted(new)))
    os.replace(os.path.join(dest, LIST + ".part"), os.path.join(dest, LIST))
    return None


def main():
    ap = argparse.ArgumentParser(prog="publish.py")
    ap.add_argument("--check-base")
    ap.add_argument("--check-folder")
    ap.add_argument("--site")
    ap.add_argument("--to")
    a = ap.parse_args()
    if a.check_base is not None:
        problem = base_problem(a.check_base)
    elif a.check_folder is not None:
        problem = folder_problem(a.check_folder)
    elif a.site and a.to:
        problem = publish(a.site, a.to)
    else:
        ap.error("give --check-base URL, --check-folder DIR or --site SITE --to DIR")
    if problem:
        print(f"hopdash publish: {problem}", file=sys.stderr)
        sys.exit(2)


if __name__ == "__main__":
    main()
