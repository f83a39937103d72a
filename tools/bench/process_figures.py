#!/usr/bin/env python3
"""Whole-process figures of ./hopdash bench: what a player's machine and our tools pay.

Each command runs several times and the median is printed with what it is measured against.
The desktop runs under Xvfb when there is no display. Usage: process_figures.py BUILD_DIR ROOT
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

BUILD, ROOT = sys.argv[1], sys.argv[2]
REPLAY = os.path.join(ROOT, "tests/replays/level01.replay")
FRAMES = 20 * 60  # 20 s of level 1: its replay, then the game goes on live


def run(argv, env=None):
    """(wall seconds, cpu seconds, peak resident MB) of one run of argv."""
    start = time.monotonic()
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError(" ".join(argv) + " failed")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0


def medians(argv, runs, env=None):
    rows = [run(argv, env) for _ in range(runs)]
    return tuple(statistics.median(r[i] for r in rows) for i in range(3)) + (max(r[2] for r in rows),)


def replay_frames(path):
    with open(path) as f:
        for line in f:
            if line.startswith("frames "):
                return int(line.split()[1])
    return 0


def display_env():
    """An environment with a display, starting Xvfb when there is none; (env, xvfb process)."""
    env = dict(os.environ)
    if env.get("DISPLAY") or env.get("WAYLAND_DISPLAY"):
        return env, None
    if not shutil.which("Xvfb"):
        return None, None
    for n in range(91, 120):
        if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n):
            xvfb = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(50):
                if os.path.exists("/tmp/.X11-unix/X%d" % n):
                    break
                time.sleep(0.1)
            env["DISPLAY"] = ":%d" % n
            return env, xvfb
    return None, None


def main():
    desktop = os.path.join(BUILD, "hopdash_desktop")
    sim = os.path.join(BUILD, "hopdash_sim")
    solve = os.path.join(BUILD, "hopdash_solve")
    scratch = tempfile.mkdtemp(prefix="hopdash-bench-")
    settings = os.path.join(scratch, "settings.json")  # never the player's own progress
    peaks = []
    try:
        env, xvfb = display_env()
        if env is None:
            print("desktop: no display and no Xvfb; desktop figures skipped")
        else:
            where = "Xvfb" if xvfb else "this display"
            env["SDL_AUDIODRIVER"] = env.get("SDL_AUDIODRIVER", "dummy")
            for label, extra in (("software renderer", ["--software"]), ("default renderer", [])):
                wall, cpu, rss, peak = medians([desktop, "--settings", settings, "--replay", REPLAY,
                                                "--frames", str(FRAMES)] + extra, 3, env)
                goal = "goal at most 0.1" if extra else "goal below the 1.8 to 2.8 measured before"
                print("desktop, %s, on %s: %.3f CPU seconds per second over %.0f s of level 1 from its replay "
                      "(%s; a browser runner of the kind: about 0.2)" % (label, where, cpu / wall, wall, goal))
                peaks.append(("desktop, " + label, peak))
            wall, _, _, _ = medians([desktop, "--settings", settings, "--software", "--frames", "1"], 5, env)
            print("desktop: %.0f ms from start to the first drawn frame and exit (whole process, --frames 1, "
                  "software; against one second)" % (wall * 1000))
            if xvfb:
                xvfb.terminate()
                xvfb.wait()

        game_seconds = replay_frames(REPLAY) / 60.0
        wall, _, _, peak = medians([sim, "--replay", REPLAY], 9)
        print("simulator: level 1's replay (%.1f s of play) in a fresh process in %.1f ms: %.0f x real time "
              "(goal at least 2000 x)" % (game_seconds, wall * 1000, game_seconds / wall))
        peaks.append(("simulator, one replay", peak))

        # What the '@4x' files cost: the game over screen ("GAME OVER" at scale 2, read from the
        # font's '@4x' page) shot at 2x, against the same resources without any '@4x' file.
        plain = os.path.join(scratch, "resources-without-4x")
        shutil.copytree(os.path.join(ROOT, "Resources"), plain)
        for name in os.listdir(plain):
            if name.endswith("@4x.png"):
                os.remove(os.path.join(plain, name))
        shot = os.path.join(scratch, "game-over.png")
        game_over = "scene level 1; " + "jump; wait 4; " * 4 + "jump; wait 2; shot %s --scale 2" % shot
        rss = {}
        for label, res in (("with", os.path.join(ROOT, "Resources")), ("without", plain)):
            _, _, rss[label], _ = medians([sim, "--resources", res, "-e", game_over], 5)
        print("simulator: game over shot at 2x, %.0f MB resident with the '@4x' files, %.0f MB without "
              "(%.2f x; the font page of \"GAME OVER\" is 8 MB at 2048 x 1024)"
              % (rss["with"], rss["without"], rss["with"] / rss["without"]))

        for level in (1, 2, 3, 4):
            wall, cpu, _, peak = medians([solve, str(level), "--quiet"], 3)
            print("solver: level %d in %.2f s (%.2f CPU s; against its own search limit, fsyncs below)"
                  % (level, wall, cpu))
            peaks.append(("solver, level %d" % level, peak))
        if shutil.which("strace"):
            out = subprocess.run(["strace", "-f", "-c", "-e", "trace=fsync,fdatasync,sync_file_range",
                                  solve, "1", "--quiet"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                 text=True).stderr
            calls = sum(int(line.split()[3]) for line in out.splitlines()
                        if line.strip().endswith(("fsync", "fdatasync", "sync_file_range")) and len(line.split()) >= 5)
            print("solver: %d fsync calls for level 1 (strace -c; goal none)" % calls)

        for name, mb in peaks:
            print("peak memory, %s: %.0f MB resident" % (name, mb))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


main()
