#!/usr/bin/env python3
"""The Windows program, unpacked from its zip and played under wine.

    windows_test.py --build DIR [--native DIR]

DIR holds quordemo-VERSION-win64.zip (make windows); the native build
directory (default build/) gives the traces to compare with. Wine runs in a
prefix of its own, DIR/wine-prefix, made quietly on the first run; nothing
of the person's own wine is touched. The headless runs need no display; the
window run has an Xvfb of its own.

The same code must give the same show: the golden frame logs of
tests/golden/ byte for byte, the native program's trace byte for byte, and
bad inputs told as the Linux program tells them, with nothing left behind.
"""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = None
NATIVE = None
UNPACKED = None  # the zip's folder: quordemo.exe, Quordemo.mod, README.txt, licences/
ENV = None
TIMEOUT = 120

# The shows of tests/golden/ (as tests/golden_frames_e2e_test.cpp plays them).
GOLDEN = [
    ("plain.log", "@10:n,@20:x,@2200:space,@2700:esc", 0),
    ("music.log", "@10:y,@11:n,@12:x,@400:esc,@2200:space,@3000:esc", 0),
    ("break.log", "@10:n,@20:x,@2300:ctrl-break", 255),
]
NO_CARD = "n,x,@2600:space,@4000:esc"
CARD = "y,n,x,@2600:space,@4000:esc"


def wine_env(prefix):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    env.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEARCH="win64",
               # No offer to install Mono or Gecko: the program needs neither.
               WINEDLLOVERRIDES="mscoree,mshtml=")
    return env


def make_prefix(prefix):
    if os.path.exists(os.path.join(prefix, "system.reg")):
        return
    shutil.rmtree(prefix, ignore_errors=True)
    subprocess.run(["wineboot", "--init"], env=wine_env(prefix), stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300, check=True)
    # wineboot returns before the prefix's server has written it all.
    subprocess.run(["wineserver", "--wait"], env=wine_env(prefix), timeout=300)


def run(program, args, cwd):
    """Runs the program under wine; answers (exit code, stderr text)."""
    done = subprocess.run(["wine", program] + list(args), cwd=cwd, env=ENV,
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=TIMEOUT)
    return done.returncode, done.stderr.decode("utf-8", "replace")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def first_difference(got, want):
    at = 0
    while at < len(got) and at < len(want) and got[at] == want[at]:
        at += 1
    start = got.rfind(b"\n", 0, at) + 1
    return "first differs at byte %d: %r, kept %r" % (
        at, got[start:got.find(b"\n", start)], want[start:want.find(b"\n", start)])


class Scratch:
    """bin/ holds the program as the zip has it, run/ is the current directory."""

    def __init__(self, with_module=True):
        self.dir = tempfile.mkdtemp(prefix="quordemo-wine-")
        self.bin = os.path.join(self.dir, "bin")
        self.run = os.path.join(self.dir, "run")
        os.makedirs(self.run)
        shutil.copytree(UNPACKED, self.bin)
        if not with_module:
            os.remove(os.path.join(self.bin, "Quordemo.mod"))
        self.program = os.path.join(self.bin, "quordemo.exe")

    def contents(self):
        found = {}
        for root, _, names in os.walk(self.dir):
            for n in names:
                path = os.path.join(root, n)
                found[os.path.relpath(path, self.dir)] = read(path)
        return found

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.dir, ignore_errors=True)


class TheZip(unittest.TestCase):
    def test_holds_the_program_its_music_a_windows_readme_and_the_licences(self):
        names = sorted(os.listdir(UNPACKED))
        self.assertEqual(names, ["Quordemo.mod", "README.txt", "licences", "quordemo.exe"])
        self.assertEqual(read(os.path.join(UNPACKED, "Quordemo.mod")),
                         read(os.path.join(SOURCE, "data", "Quordemo.mod")))
        readme = read(os.path.join(UNPACKED, "README.txt"))
        self.assertNotIn(b"\n", readme.replace(b"\r\n", b""), "a line end without its CR")
        licences = sorted(os.listdir(os.path.join(UNPACKED, "licences")))
        for lib in ("SDL2", "libxmp", "libpng", "zlib"):
            self.assertIn(lib + ".txt", licences)
        # One .exe: it imports no DLL of its own libraries or of the compiler.
        dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p",
                               os.path.join(UNPACKED, "quordemo.exe")],
                              capture_output=True, text=True, check=True).stdout
        dlls = {d.lower() for d in re.findall(r"DLL Name: (\S+)", dump)}
        self.assertFalse({d for d in dlls if re.match(r"(sdl2|libxmp|libpng|zlib|libz|"
                                                     r"libstdc|libgcc|libwinpthread)", d)},
                         "DLLs that are not the system's: %s" % sorted(dlls))


class GoldenFrames(unittest.TestCase):
    def test_each_show_reproduces_its_kept_log_byte_for_byte(self):
        # The music is found beside the program, not in the current directory.
        for log, keys, code in GOLDEN:
            with self.subTest(show=log), Scratch() as s:
                got_code, err = run(s.program, ["--headless", "--seed", "1", "--keys", keys,
                                                "--frame-log", "frames.log"], s.run)
                self.assertEqual(got_code, code, err)
                got = read(os.path.join(s.run, "frames.log"))
                want = read(os.path.join(SOURCE, "tests", "golden", log))
                self.assertTrue(got == want, log + " " + first_difference(got, want))

    def test_the_trace_is_the_native_programs(self):
        native = os.path.join(NATIVE, "quordemo")
        if not os.path.exists(native):
            self.skipTest("no native program in " + NATIVE)
        keys = "y,y,2,$,2,2,0,enter,7,5,x,@2600:space,@4000:esc"
        args = ["--headless", "--seed", "1", "--keys", keys, "--trace", "trace.txt"]
        with Scratch() as s:
            shutil.copy(os.path.join(s.bin, "Quordemo.mod"), s.run)
            code, err = run(s.program, args, s.run)
            self.assertEqual(code, 0, err)
            os.remove(os.path.join(s.run, "Quordemo.mod"))
            got = read(os.path.join(s.run, "trace.txt"))
            native_run = os.path.join(s.dir, "native")
            os.makedirs(native_run)
            shutil.copy(os.path.join(s.bin, "Quordemo.mod"), native_run)
            subprocess.run([native] + args, cwd=native_run, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=TIMEOUT, check=True)
            want = read(os.path.join(native_run, "trace.txt"))
            self.assertTrue(got == want, "trace " + first_difference(got, want))


def damaged_container(s, index, value):
    """The container's directory changed: offsets[index] = value."""
    program = bytearray(read(s.program))
    directory = len(program) - 54 - 204
    program[directory + 4 * index:directory + 4 * index + 4] = value.to_bytes(4, "little")
    with open(s.program, "wb") as f:
        f.write(program)


def put_module_in_run(s):
    shutil.move(os.path.join(s.bin, "Quordemo.mod"), os.path.join(s.run, "Quordemo.mod"))


RUN_ERROR = r"Runtime error %d at [0-9A-F]{4}:[0-9A-F]{4}\."
CANNOT = "quordemo: cannot write "
INPUT = ": it is one of the program's inputs"

# name, prepare(scratch) or None, arguments, exit code, the one line on
# stderr (a regex; None for none), what the run may make in run/.
ROWS = [
    ("module missing", lambda s: os.remove(os.path.join(s.bin, "Quordemo.mod")),
     ["--keys", CARD], 0,
     r"quordemo: no music: Quordemo.mod is not in the current directory, .*", []),
    ("container entry beyond the file", lambda s: damaged_container(s, 1, 0x7FFFFFFF),
     ["--keys", NO_CARD], 100, RUN_ERROR % 100, []),
    ("container entry backwards", lambda s: damaged_container(s, 3, 100),
     ["--keys", NO_CARD], 100, RUN_ERROR % 100, []),
    ("output in no directory", None, ["--keys", NO_CARD, "--trace", "none/t"], 2,
     re.escape(CANNOT + "none/t: No such file or directory"), []),
    ("output over the module", put_module_in_run,
     ["--keys", CARD, "--record-audio", "Quordemo.mod"], 2,
     re.escape(CANNOT + "Quordemo.mod" + INPUT), []),
    ("output that would be found as the module", put_module_in_run,
     ["--keys", CARD, "--record-audio", "QUORDEMO.MOD"], 2,
     re.escape(CANNOT + "QUORDEMO.MOD" + INPUT), []),
    ("output over the program", None, ["--keys", NO_CARD, "--frame-log", "../bin/quordemo.exe"],
     2, re.escape(CANNOT + "../bin/quordemo.exe" + INPUT), []),
    ("one file for two outputs", None, ["--keys", NO_CARD, "--trace", "out", "--frame-log", "./out"],
     2, re.escape(CANNOT + "./out: it is named for two outputs"), []),
    ("no encoder for the video", None, ["--keys", NO_CARD, "--record-video", "v.mp4"], 2,
     re.escape(CANNOT + "v.mp4: the ffmpeg program cannot be started") + ".*", []),
    ("failed start after an output was made", None,
     ["--keys", NO_CARD, "--frame-log", "frames", "--record-audio", "none/w.wav"], 2,
     re.escape(CANNOT + "none/w.wav: No such file or directory"), []),
    ("base address that is no number", None, ["--keys", "y,y,1,$,enter"], 106,
     RUN_ERROR % 106, []),
    ("unknown option", None, ["--keys", NO_CARD, "--nonsense"], 2,
     re.escape("quordemo: unknown option --nonsense (try --help)"), []),
]


class BadInputs(unittest.TestCase):
    def test_each_is_told_as_on_linux_and_touches_nothing_else(self):
        for name, prepare, args, code, line, wrote in ROWS:
            with self.subTest(row=name), Scratch() as s:
                if prepare:
                    prepare(s)
                before = s.contents()
                got_code, err = run(s.program, ["--headless", "--seed", "1"] + args, s.run)
                self.assertEqual(got_code, code, err)
                lines = err.splitlines()
                if line is None:
                    self.assertEqual(lines, [])
                else:
                    self.assertEqual(len(lines), 1, err)
                    self.assertRegex(lines[0], "^" + line + "$")
                after = s.contents()
                made = sorted(os.path.relpath(p, "run") for p in set(after) - set(before))
                self.assertEqual(made, sorted(wrote))
                for path, bytes_ in before.items():
                    self.assertEqual(after.get(path), bytes_, path + " changed")


class Xvfb:
    """An X server of the test's own: Xvfb picks a free display and says it."""

    def __init__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             "-noreset"], pass_fds=(write,), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            self.process.kill()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)


class WindowRun(unittest.TestCase):
    """The whole program in its window under wine on an Xvfb of the test's
    own, typed into through XTest as a keyboard would: the dialog, the
    loading screen, the stars, the end screen that a key ends, exit 0."""

    def setUp(self):
        for tool in ("Xvfb", "xdotool"):
            if not shutil.which(tool):
                self.skipTest(tool + " is not installed")
        self.x = Xvfb()

    def tearDown(self):
        self.x.close()

    def xdotool(self, *args):
        return subprocess.run(["xdotool"] + list(args), env=dict(ENV, DISPLAY=self.x.display),
                              capture_output=True, text=True, timeout=10).stdout

    def test_the_show_runs_to_its_end_screen_and_a_key_ends_it(self):
        with Scratch() as s:
            # Times after the window opens, on the show's clock: the loading
            # screen takes its key from retrace 2200, the stars their Esc
            # from 2600; the end screen is there a few seconds later.
            script = [(1.0, "n"), (1.3, "x"), (34.0, "space"), (41.0, "Escape"), (50.0, "space")]
            child = subprocess.Popen(["wine", s.program, "--window-text"], cwd=s.run,
                                     env=dict(ENV, DISPLAY=self.x.display),
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE)
            try:
                window = ""
                deadline = time.monotonic() + 30
                while not window and time.monotonic() < deadline and child.poll() is None:
                    window = self.xdotool("search", "--name", "Quorlax").split("\n")[0]
                    time.sleep(0.1)
                self.assertTrue(window, "no window")
                opened = time.monotonic()
                for at, key in script:
                    time.sleep(max(0.0, opened + at - time.monotonic()))
                    self.assertIsNone(child.poll(), "ended before " + key)
                    self.xdotool("key", "--window", window, key)
                err = child.communicate(timeout=15)[1].decode("utf-8", "replace")
                self.assertEqual(child.returncode, 0, err)
            finally:
                if child.poll() is None:
                    child.kill()
                    child.wait()


def main():
    global BUILD, NATIVE, UNPACKED, ENV
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--native", default=os.path.join(SOURCE, "build"))
    options, rest = parser.parse_known_args()
    BUILD = os.path.abspath(options.build)
    NATIVE = os.path.abspath(options.native)
    for tool in ("wine", "wineboot", "x86_64-w64-mingw32-objdump"):
        if not shutil.which(tool):
            print("windows tests: %s is not installed" % tool, file=sys.stderr)
            return 1
    zips = glob.glob(os.path.join(BUILD, "quordemo-*-win64.zip"))
    if len(zips) != 1:
        print("windows tests: no single quordemo-*-win64.zip in " + BUILD, file=sys.stderr)
        return 1
    prefix = os.path.join(BUILD, "wine-prefix")
    ENV = wine_env(prefix)
    make_prefix(prefix)
    unpack = tempfile.mkdtemp(prefix="quordemo-zip-")
    try:
        with zipfile.ZipFile(zips[0]) as z:
            z.extractall(unpack)
        (folder,) = os.listdir(unpack)
        UNPACKED = os.path.join(unpack, folder)
        program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
        return 0 if program.result.wasSuccessful() else 1
    finally:
        shutil.rmtree(unpack, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
