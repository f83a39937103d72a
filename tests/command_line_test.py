#!/usr/bin/env python3
"""The command lines of ./hopdash and of the tools: a mistake is refused in one line that names
it, with a failing status, before anything is built or played; good command lines get through.

The driver runs with HOPDASH_CHECK_ONLY=1, so it stops after its check and builds nothing.
The driver's build and test steps run on a copy of it in a scratch folder, with stand-ins for
cmake, ctest and dpkg-query first on PATH, so they are seen as a CI log sees them.
Usage: command_line_test.py DRIVER SOLVER SIMULATOR MONKEY DESKTOP
"""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import textwrap
import unittest

DRIVER, SOLVER, SIM, MONKEY, DESKTOP = sys.argv[1:6]
LONG_LINK = "http://example.org/#run=" + "A" * 9000


def run(argv, env=None, timeout=60):
    full = dict(os.environ)
    full.pop("HOPDASH_JOBS", None)
    full.update(env or {})
    return subprocess.run(argv, capture_output=True, text=True, env=full, timeout=timeout, stdin=subprocess.DEVNULL)


def driver(*args, env=None):
    return run([DRIVER, *args], {"HOPDASH_CHECK_ONLY": "1", **(env or {})})


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Refusals(unittest.TestCase):
    def assertRefusedInOneLine(self, result, named, status=None):
        lines = result.stderr.strip().splitlines()
        self.assertEqual(len(lines), 1, "want one line, got:\n" + result.stderr[:2000])
        self.assertIn(named, lines[0])
        self.assertLess(len(lines[0]), 300, "the line echoes too much: " + lines[0][:400])
        self.assertTrue(lines[0].isprintable(), repr(lines[0][:400]))
        self.assertEqual(result.stdout, "")
        if status is None:
            self.assertNotEqual(result.returncode, 0)
        else:
            self.assertEqual(result.returncode, status)

    def test_driver_refuses_each_mistake_before_building(self):
        cases = [
            (["frobnicate"], "'frobnicate'"),
            (["--quick"], "'--quick'"),
            (["test", "--quik"], "'--quik'"),
            (["test", "--quick", "now"], "'now'"),
            (["fuzz", "abc"], "'abc'"),
            (["fuzz", "-5"], "'-5'"),
            (["fuzz", "0"], "'0'"),
            (["fuzz", "10", "20"], "'20'"),
            (["web", "--port", "abc"], "'abc'"),
            (["web", "--port", "0"], "'0'"),
            (["web", "--port", "70000"], "'70000'"),
            (["web", "--port"], "--port needs a value"),
            (["web", "--prot", "8000"], "'--prot'"),
            (["replay"], "usage: ./hopdash replay RUN"),
            (["replay", "level01", "--wacth"], "'--wacth'"),
            (["play", "--level", "0"], "'0'"),
            (["play", "--level", "51"], "'51'"),
            (["play", "--level", "x"], "'x'"),
            (["play", "--level"], "--level needs a value"),
            (["play", "--bogus"], "'--bogus'"),
            (["play", "--survival", "--level", "3"], "--survival"),
            (["play", "--one-switch", "yes"], "'yes'"),
            (["play", "--jump-key"], "--jump-key needs a value"),
            (["replay", "level01", "--watch", "--level", "99"], "'99'"),
            (["solve"], "usage: ./hopdash solve N"),
            (["solve", "3x"], "'3x'"),
            (["solve", "0"], "'0'"),
            (["solve", "abc"], "'abc'"),
            (["solve", "3", "--seed", "1e3"], "'1e3'"),
            (["solve", "3", "--seed", "-5"], "'-5'"),
            (["solve", "3", "--seed", "18446744073709551616"], "'18446744073709551616'"),
            (["solve", "3", "--minutes", "2"], "'--minutes'"),
            (["solve", "survival", "--minutes", "0"], "'0'"),
            (["sim", "--level", "0"], "'0'"),
            (["sim", "--frob"], "'--frob'"),
            (["monkey", "--seed", "x"], "'x'"),
            (["monkey", "--events", "-1"], "'-1'"),
            (["bench", "--quick"], "'--quick'"),
            (["help", "me"], "'me'"),
            (["replay", "x", "--link", LONG_LINK], "'http://example.org/#run=...'"),
            (["publish"], "publish needs the folder"),
            (["publish", "/tmp/hopdash-no-such-site"], "--base URL"),
            (["publish", "/tmp/hopdash-no-such-site", "--base", "ftp://x.org/"], "ftp://x.org/"),
            (["publish", "/tmp/hopdash-no-such-site", "--bsae", "https://x.org/"], "'--bsae'"),
            (["publish", "/etc", "--base", "https://x.org/"], "/etc"),
        ]
        for args, named in cases:
            with self.subTest(args=" ".join(args)[:60]):
                self.assertRefusedInOneLine(driver(*args), named, status=2)
        with self.subTest("a window's option with no display"):
            self.assertRefusedInOneLine(driver("play", "--level", "3", "--frames", "30", env={"DISPLAY": "", "WAYLAND_DISPLAY": ""}),
                                        "--frames", status=2)
        with self.subTest("a bad number of jobs"):
            self.assertRefusedInOneLine(driver("help", env={"HOPDASH_JOBS": "0"}), "HOPDASH_JOBS", status=2)

    def test_driver_refuses_a_port_in_use(self):
        with socket.socket() as busy:
            busy.bind(("127.0.0.1", 0))
            busy.listen()
            port = str(busy.getsockname()[1])
            self.assertRefusedInOneLine(driver("web", "--port", port), "port " + port, status=2)

    def test_the_page_server_refuses_a_port_in_use_and_takes_any_free_one(self):
        serve = os.path.join(os.path.dirname(os.path.abspath(DRIVER)), "host", "web", "serve.py")
        site = tempfile.mkdtemp(prefix="hopdash-site-")
        self.addCleanup(shutil.rmtree, site, ignore_errors=True)
        with socket.socket() as busy:
            busy.bind(("127.0.0.1", 0))
            busy.listen()
            port = str(busy.getsockname()[1])
            self.assertRefusedInOneLine(run([sys.executable, serve, site, "--port", port]), "port " + port, status=1)
        # Port 0 is any free one, which the browser test asks for: the address printed names it.
        server = subprocess.Popen([sys.executable, serve, site, "--port", "0"], stdout=subprocess.PIPE, text=True)
        try:
            self.assertRegex(server.stdout.readline(), r"^hopdash web: the game is at http://127\.0\.0\.1:[1-9][0-9]*/$")
        finally:
            server.terminate()
            server.wait()
            server.stdout.close()

    def test_driver_lets_good_command_lines_through(self):
        for args in (["test"], ["test", "--quick"], ["play"], ["play", "--level", "50"], ["play", "--survival"],
                     ["play", "--software", "--size", "1200x500", "--frames", "60"],
                     ["play", "--jump-key", "KeyJ", "--pause-key", "KeyP", "--one-switch", "on", "--reduce-motion", "off"], ["fuzz"], ["fuzz", "1"],
                     ["web", "--build"], ["web", "--test"], ["web", "--port", str(free_port())],
                     ["replay", "level01"], ["replay", "level01", "--watch"], ["replay", "--list"],
                     ["replay", "level01", "--link", "--base", "https://example.org/hopdash/"],
                     ["solve", "1"], ["solve", "50", "--seed", "18446744073709551615", "--beam", "4", "--quiet"],
                     ["solve", "survival", "--seed", "3", "--minutes", "0.5"], ["sim", "-e", "state", "--level", "7"],
                     ["monkey", "--sanitize", "--seed", "1", "--events", "5"], ["bench", "--benchmark_filter=Step"],
                     ["publish", "/tmp/hopdash-no-such-site", "--base", "https://example.org/hopdash/"],
                     ["help"], ["--help"]):
            with self.subTest(args=" ".join(args)):
                r = driver(*args, env={"DISPLAY": ":99"})  # the window's options are checked, not run
                self.assertEqual(r.returncode, 0, r.stderr)

    def test_help_lists_every_command(self):
        for args in ([], ["help"], ["--help"], ["-h"]):
            with self.subTest(args=" ".join(args)):
                r = run([DRIVER, *args])
                self.assertEqual(r.returncode, 0, r.stderr)
                for command in ("play", "test", "sim", "solve", "replay", "bench", "web", "publish", "fuzz", "monkey"):
                    self.assertIn("./hopdash " + command, r.stdout)

    def test_tools_refuse_bad_numbers_in_one_line(self):
        cases = [
            ([SOLVER, "3x"], "'3x'"),
            ([SOLVER, "abc"], "'abc'"),
            ([SOLVER, "0"], "'0'"),
            ([SOLVER, "1", "--seed", "1e3"], "'1e3'"),
            ([SOLVER, "1", "--seed", "-5"], "'-5'"),
            ([SOLVER, "1", "--beam", "0"], "'0'"),
            ([SOLVER, "1", "--time-limit", "soon"], "'soon'"),
            ([SOLVER, "1", "--frob"], "'--frob'"),
            ([SOLVER, "1", "2"], "'2'"),
            ([SOLVER, "survival", "--seed", "-5"], "'-5'"),
            ([SOLVER, "survival", "--minutes", "0"], "'0'"),
            ([SIM, "--level", "0", "-e", "state"], "'0'"),
            ([SIM, "--seed", "1e3", "-e", "state"], "'1e3'"),
            ([SIM, "--frob"], "'--frob'"),
            ([SIM, "--replay", LONG_LINK], "'http://example.org/#run=...'"),
            ([SIM, "--replay", "no\x1b[31mfile"], "'no\\x1b[31mfile'"),
            ([MONKEY, "--seed", "x"], "'x'"),
            ([MONKEY, "--frob", "1"], "'--frob'"),
            ([DESKTOP, "--frob"], "'--frob'"),
            ([DESKTOP, "--level", "51"], "51"),
            ([DESKTOP, "--print-replay", LONG_LINK], "'http://example.org/#run=...'"),
            ([DESKTOP, "--replay", LONG_LINK], "'http://example.org/#run=...'"),
        ]
        for argv, named in cases:
            with self.subTest(args=" ".join(argv[1:])[:60]):
                self.assertRefusedInOneLine(run(argv, {"SDL_AUDIODRIVER": "dummy", "SDL_VIDEODRIVER": "dummy"}),
                                            named)

    def test_every_tool_reads_a_number_option_in_the_same_words(self):
        # One reader behind every tool's options: the same bad value, the same line.
        tools = {"solver": [SOLVER, "1"], "survival": [SOLVER, "survival"], "simulator": [SIM],
                 "monkey": [MONKEY], "desktop": [DESKTOP]}
        cases = [
            ("1e3", "--seed: '1e3' is not a whole number (0 to 18446744073709551615)"),
            ("18446744073709551616", "--seed: '18446744073709551616' is out of range (0 to 18446744073709551615)"),
            (None, "--seed needs a value"),
        ]
        for tool, argv in tools.items():
            for value, said in cases:
                with self.subTest(tool=tool, value=value):
                    words = argv + ["--seed"] + ([value] if value is not None else [])
                    self.assertRefusedInOneLine(run(words, {"SDL_AUDIODRIVER": "dummy", "SDL_VIDEODRIVER": "dummy"}),
                                                said)

    def test_simulator_help_names_every_command_it_takes(self):
        # The list in the refusal of an unknown command is what the simulator runs.
        refusal = run([SIM, "-e", "nonsense"], {"SDL_AUDIODRIVER": "dummy", "SDL_VIDEODRIVER": "dummy"}).stdout
        taken = refusal[refusal.index("(") + 1:refusal.rindex(")")]
        helped = run([SIM, "--help"]).stderr
        for command in taken.split(", "):
            with self.subTest(command=command):
                self.assertIn(command, helped)
        self.assertIn("escape", taken)


# A CTest run of three tests as CTest 3.25 prints it, the second failing.
CTEST_ONE_FAILS = """Test project /somewhere/build
    Start 1: Menus.Open
    Start 2: Menus.Close
1/3 Test #1: Menus.Open ...............................................   Passed    0.01 sec
2/3 Test #2: Menus.Close ..............................................***Failed    0.02 sec
[ RUN      ] Menus.Close
tests/menus_test.cpp:10: Failure
Expected equality of these values: the pause menu and the home menu
[  FAILED  ] Menus.Close

    Start 3: Menus.Stay
3/3 Test #3: Menus.Stay ...............................................   Passed    0.01 sec

67% tests passed, 1 tests failed out of 3

Total Test time (real) =   0.05 sec

The following tests FAILED:
\t  2 - Menus.Close (Failed)
Errors while running CTest
"""

CTEST_ALL_PASS = """Test project /somewhere/build
    Start 1: Menus.Open
1/2 Test #1: Menus.Open ...............................................   Passed    0.01 sec
    Start 2: Menus.Stay
2/2 Test #2: Menus.Stay ...............................................   Passed    0.01 sec

100% tests passed, 0 tests failed out of 2

Total Test time (real) =   0.03 sec
"""


class BuildAndTestOutput(unittest.TestCase):
    """./hopdash test --quick on stand-ins: what a CI log of it holds, and its status."""

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="hopdash-driver-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        shutil.copy(DRIVER, os.path.join(self.root, "hopdash"))
        os.makedirs(os.path.join(self.root, "build"))
        open(os.path.join(self.root, "build", "CMakeCache.txt"), "w").close()
        self.bin = os.path.join(self.root, "bin")
        os.makedirs(self.bin)
        self.tool("dpkg-query", "printf 'install ok installed'")

    def tool(self, name, body):
        path = os.path.join(self.bin, name)
        with open(path, "w") as f:
            f.write("#!/usr/bin/env bash\n" + textwrap.dedent(body) + "\n")
        os.chmod(path, 0o755)

    def read(self, name):
        with open(os.path.join(self.root, name)) as f:
            return f.read()

    def fake_build(self, steps, fails=False):
        lines = []
        for i in range(1, steps + 1):
            lines.append("[%3d%%] Building CXX object CMakeFiles/t.dir/f%d.cpp.o" % (i * 100 // steps, i))
        lines.append("[100%] Built target t")
        script = "printf '%s\\n' " + " ".join("'%s'" % l for l in lines)
        if fails:
            script += "\necho 'f9.cpp:3:1: error: expected unqualified-id'; exit 2"
        self.tool("cmake", script)

    def fake_ctest(self, output, status):
        with open(os.path.join(self.root, "ctest-output"), "w") as f:
            f.write(output)
        self.tool("ctest", "cat '%s'; exit %d" % (os.path.join(self.root, "ctest-output"), status))

    def run_quick(self):
        env = {"PATH": self.bin + os.pathsep + os.environ["PATH"]}
        return run([os.path.join(self.root, "hopdash"), "test", "--quick"], env)

    def test_a_failing_test_is_printed_whole_and_the_summary_fails(self):
        self.fake_build(40)
        self.fake_ctest(CTEST_ONE_FAILS, 8)
        r = self.run_quick()
        self.assertEqual(r.returncode, 1, r.stderr)
        out = r.stdout + r.stderr
        # The failure whole, the passes only in the log.
        self.assertIn("Expected equality of these values: the pause menu and the home menu", out)
        self.assertNotIn("Menus.Open ....", out)
        log = self.read("build/ctest.log")
        self.assertIn("Menus.Open ....", log)
        last = r.stderr.strip().splitlines()[-1]
        self.assertIn("test summary: normal tests 2/3 passed, 1 FAILED", last)
        self.assertIn("FAILED: normal tests", last)

    def test_all_passing_ends_in_one_summary_line_and_status_0(self):
        self.fake_build(40)
        self.fake_ctest(CTEST_ALL_PASS, 0)
        r = self.run_quick()
        self.assertEqual(r.returncode, 0, r.stderr)
        last = r.stderr.strip().splitlines()[-1]
        self.assertRegex(last, r"^hopdash: test summary: normal tests 2/2 passed \(\dm\d\ds\) - all passed$")

    def test_the_build_shows_its_progress_in_a_few_lines(self):
        self.fake_build(200)
        self.fake_ctest(CTEST_ALL_PASS, 0)
        r = self.run_quick()
        progress = [l for l in r.stderr.splitlines() if "build/" in l and "building" in l or "built build/" in l]
        self.assertIn("build.log", progress[0])
        self.assertTrue(any("%" in l for l in progress), r.stderr)
        self.assertLessEqual(len(progress), 6, r.stderr)
        self.assertNotIn("Building CXX", r.stderr)
        self.assertIn("f200.cpp", self.read("build/build.log"))

    def test_a_failed_build_says_so_and_tests_nothing(self):
        self.fake_build(5, fails=True)
        self.fake_ctest(CTEST_ALL_PASS, 0)
        r = self.run_quick()
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("error: expected unqualified-id", r.stdout + r.stderr)
        self.assertIn("nothing was tested", r.stderr.strip().splitlines()[-1])
        self.assertFalse(os.path.exists(os.path.join(self.root, "build", "ctest.log")))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[6:]])
