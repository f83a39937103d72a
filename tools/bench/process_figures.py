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
MISSED = []  # the goals missed, named again at the end; any fails the bench


def check_goal(met, what):
    """Notes a goal missed; what names the figure, its value and its goal."""
    if not met:
        MISSED.append(what)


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


def alternated(commands, rounds, env):
    """Each command run once a round, in turn (A, B, A, B...): medians of (wall, cpu, rss), peaks."""
    rows = {name: [] for name in commands}
    for _ in range(rounds):
        for name, argv in commands.items():
            rows[name].append(run(argv, env))
    return {name: (statistics.median(r[0] for r in rs), statistics.median(r[1] for r in rs),
                   max(r[2] for r in rs), [r[1] / r[0] for r in rs]) for name, rs in rows.items()}


def desktop_renderers(desktop, settings, env, where, peaks):
    """CPU per second of the software and the default renderer, level play and the result screen,
    A and B alternated over three rounds. Level 1's replay plays for 681 steps, then its result
    shows: the result screen is the difference of a run to step 1200 and one to step 700."""
    base = [desktop, "--settings", settings, "--replay", REPLAY]
    commands = {
        "software": base + ["--frames", str(FRAMES), "--software"],
        "default": base + ["--frames", str(FRAMES)],
        "software, the first second": base + ["--frames", "60", "--software"],
        "software, level play": base + ["--frames", "660", "--software"],
        "software, to the result": base + ["--frames", "700", "--software"],
    }
    m = alternated(commands, 3, env)
    sw, default = m["software"], m["default"]
    for name, goal in (("software", "goal at most 0.05; 0.104 / 0.129 / 0.114 before, a browser runner game "
                                   "about 0.27"),
                       ("default", "goal within 10 % of the software renderer; 1.35 to 1.41 before (llvmpipe)")):
        wall, cpu, peak, rounds = m[name]
        print("desktop, %s renderer, on %s: %.3f CPU seconds per second over %.0f s of level 1 from its replay and "
              "its result (rounds %s; %s)" % (name, where, cpu / wall, wall, " / ".join("%.3f" % r for r in rounds),
                                              goal))
        peaks.append(("desktop, %s renderer" % name, peak))
    ratio = (default[1] / default[0]) / (sw[1] / sw[0])
    print("desktop: default renderer / software renderer: %.2f (goal at most 1.10; 12 x before)" % ratio)
    check_goal(ratio <= 1.10, "desktop: default renderer / software renderer %.2f (goal at most 1.10)" % ratio)
    check_goal(sw[1] / sw[0] <= 0.05, "desktop, software renderer: %.3f CPU seconds per second (goal at most 0.05)"
         % (sw[1] / sw[0]))
    # Start-up (decoding every picture) is left out: the difference from a run of one second.
    play, first = m["software, level play"], m["software, the first second"]
    level_play = (play[1] - first[1]) / max(play[0] - first[0], 1e-3)
    print("desktop, software renderer, level play (steps 60 to 660): %.3f CPU s per s (goal at most 0.05; "
          "0.06 to 0.09 before)" % level_play)
    check_goal(level_play <= 0.05, "desktop, software renderer, level play: %.3f CPU s per s (goal at most 0.05)"
         % level_play)
    to_result = m["software, to the result"]
    result = (sw[1] - to_result[1]) / max(sw[0] - to_result[0], 1e-3)
    print("desktop, software renderer, the result screen (steps 700 to 1200): %.3f CPU s per s (goal at most "
          "0.05; 0.14 before)" % result)
    check_goal(result <= 0.05, "desktop, software renderer, the result screen: %.3f CPU s per s (goal at most 0.05)"
         % result)


def desktop_scenes(desktop, settings, env, where):
    """CPU per second of the desktop (its default renderer) on each scene, start-up left out: the
    difference of a run of 21 s and one of 1 s, alternated over three rounds. The home menu idles,
    the survival run plays its stored run's taps, level 1 its replay; against level play's own
    figure (the runner game in a browser is measured beside the page by ./hopdash web --bench)."""
    survival = os.path.join(ROOT, "tests/replays/survival-30min.replay")
    starts = {"home menu": [], "survival run": ["--replay", survival], "level 1 in play": ["--replay", REPLAY]}
    commands = {}
    for name, extra in starts.items():
        # Level 1's replay ends (and its result shows) after 681 steps: its play is steps 60 to 660.
        frames = 660 if name == "level 1 in play" else 1260
        commands[name] = [desktop, "--settings", settings, "--frames", str(frames)] + extra
        commands[name + ", the first second"] = [desktop, "--settings", settings, "--frames", "60"] + extra
    m = alternated(commands, 3, env)
    figures = {}
    for name in starts:
        whole, first = m[name], m[name + ", the first second"]
        figures[name] = (whole[1] - first[1]) / max(whole[0] - first[0], 1e-3)
    for name, cpu in figures.items():
        print("desktop, default renderer, on %s, %s: %.3f CPU s per s (%.1f x level play)"
              % (where, name, cpu, cpu / max(figures["level 1 in play"], 1e-3)))


def frame_lines(desktop, settings, env, hz, frames):
    """The desktop's --print-frames lines on a test clock of hz: (steps, frame, blend, x, y, last x, last y)."""
    out = subprocess.run([desktop, "--settings", settings, "--software", "--replay", REPLAY, "--frames", str(frames),
                          "--test-clock", str(hz), "--print-frames"], env=env, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, text=True, check=True).stdout
    rows = []
    for line in out.splitlines():
        if not line.startswith("drawn "):
            continue
        f = line.replace(",", "").replace(":", "").split()
        rows.append((int(f[3]), int(f[5]), float(f[7]), float(f[10]), float(f[12]), float(f[16]), float(f[18])))
    return rows


def motion_figures(desktop, settings, env):
    """Evenness of the hero's motion on screen at 60, 90, 120 and 144 Hz presents (the desktop loop
    on a test clock), drawn between steps (now) and the last step only (before); the delay from a
    key press to the first frame showing the jump."""
    def unevenness(xs):
        steps = [b - a for a, b in zip(xs, xs[1:])]
        mean = sum(steps) / len(steps)
        return max(abs(s - mean) for s in steps) / mean
    for hz in (60, 90, 120, 144):
        rows = frame_lines(desktop, settings, env, hz, 185)
        # He runs on the flat before the jump taken at step 47 and from its landing to step 185.
        flat = [[r for r in rows if lo <= r[1] < hi] for lo, hi in ((5, 47), (110, 185))]
        now = max(unevenness([r[3] for r in part]) for part in flat)
        before = max(unevenness([r[5] for r in part]) for part in flat)
        print("motion at %d Hz: the hero's on-screen x per frame varies by at most %.1f %% of its mean advance "
              "(goal at most 10 %%; drawing the last step only: %.0f %%)" % (hz, now * 100, before * 100))
        check_goal(now <= 0.10, "motion at %d Hz: the hero's x per frame varies by %.1f %% (goal at most 10 %%)"
             % (hz, now * 100))
        # The jump of step 47: its key press is read by the frame that runs that step.
        pressed = next(i for i, r in enumerate(rows) if r[1] >= 47)
        rest_y = rows[pressed - 1][6]
        shown = next(i for i, r in enumerate(rows) if i >= pressed and abs(r[4] - rest_y) > 1e-3)
        shown_before = next(i for i, r in enumerate(rows) if i >= pressed and abs(r[6] - rest_y) > 1e-3)
        print("motion at %d Hz: a key press shows as a jump %.1f ms after the frame that reads it (goal at most "
              "one step, 16.7 ms, more than drawing the last step only, which shows it after %.1f ms)"
              % (hz, (shown - pressed) * 1000.0 / hz, (shown_before - pressed) * 1000.0 / hz))
        check_goal(shown - pressed <= shown_before - pressed + hz / 60.0 + 1e-9,
             "motion at %d Hz: a key press shows after %.1f ms (goal at most 16.7 ms more than the last step "
             "only, %.1f ms)" % (hz, (shown - pressed) * 1000.0 / hz, (shown_before - pressed) * 1000.0 / hz))
        if hz in (90, 144):
            part = [r for r in rows if 20 <= r[1] < 30]
            print("motion at %d Hz, frame by frame from step 20, hero x drawn: %s" % (
                hz, " ".join("%.2f" % r[3] for r in part)))
            print("motion at %d Hz, the same frames drawing the last step only:  %s" % (
                hz, " ".join("%.2f" % r[5] for r in part)))


def main():
    desktop = os.path.join(BUILD, "hopdash_desktop")
    sim = os.path.join(BUILD, "hopdash_sim")
    solve = os.path.join(BUILD, "hopdash_solve")
    scratch = tempfile.mkdtemp(prefix="hopdash-bench-")
    settings = os.path.join(scratch, "settings.json")  # never the player's own progress
    peaks = []
    xvfb = None
    try:
        env, xvfb = display_env()
        if env is None:
            print("desktop: no display and no Xvfb; desktop figures skipped")
        else:
            where = "Xvfb" if xvfb else "this display"
            env["SDL_AUDIODRIVER"] = env.get("SDL_AUDIODRIVER", "dummy")
            desktop_renderers(desktop, settings, env, where, peaks)
            desktop_scenes(desktop, settings, env, where)
            motion_figures(desktop, settings, env)
            wall, _, _, _ = medians([desktop, "--settings", settings, "--software", "--frames", "1"], 5, env)
            print("desktop: %.0f ms from start to the first drawn frame and exit (whole process, --frames 1, "
                  "software; against one second; 235 before)" % (wall * 1000))
            if xvfb:
                xvfb.terminate()
                xvfb.wait()
                xvfb = None

        game_seconds = replay_frames(REPLAY) / 60.0
        wall, _, _, peak = medians([sim, "--replay", REPLAY], 9)
        print("simulator: level 1's replay (%.1f s of play) in a fresh process in %.1f ms: %.0f x real time "
              "(goal at least 2000 x; 450 x before)" % (game_seconds, wall * 1000, game_seconds / wall))
        check_goal(game_seconds / wall >= 2000, "simulator, one replay in a fresh process: %.0f x real time (goal at "
             "least 2000 x)" % (game_seconds / wall))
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

        solver_before = {1: 0.71, 2: 0.96, 3: 0.57, 4: 1.36}  # seconds, measured back to back with the figures above
        for level in (1, 2, 3, 4):
            wall, cpu, _, peak = medians([solve, str(level), "--quiet"], 3)
            print("solver: level %d in %.2f s (%.2f CPU s; against its own search limit and %.2f s before; "
                  "fsyncs below)" % (level, wall, cpu, solver_before[level]))
            peaks.append(("solver, level %d" % level, peak))
        if shutil.which("strace"):
            syncs = ("fsync", "fdatasync", "sync_file_range", "syncfs", "sync")
            for level in (1, 2, 3, 4):
                out = subprocess.run(["strace", "-f", "-c", "-e", "trace=" + ",".join(syncs), solve, str(level),
                                      "--quiet"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True).stderr
                # strace -c prints a row per call made: "% time  seconds  usecs/call  calls  [errors]  name".
                calls = sum(int(line.split()[3]) for line in out.splitlines()
                            if len(line.split()) >= 5 and line.split()[-1] in syncs)
                print("solver: %d fsync calls for level %d (strace -c; goal none; 956 to 2252 before)"
                      % (calls, level))
                check_goal(calls == 0, "solver: %d fsync calls for level %d (goal none)" % (calls, level))

        for name, mb in peaks:
            print("peak memory, %s: %.0f MB resident" % (name, mb))
    finally:
        if xvfb:  # a figure that failed must not leave its display running
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(scratch, ignore_errors=True)
    for what in MISSED:
        print("goal missed: " + what)
    return 1 if MISSED else 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except (RuntimeError, subprocess.CalledProcessError, OSError) as e:
        # A program that failed measures nothing: say which, in a line, and fail.
        print("bench: a figure could not be measured: %s" % e, file=sys.stderr)
        sys.exit(1)
