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
import fcntl
import glob
import os
import pty
import re
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import threading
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
               WINEDLLOVERRIDES="mscoree,mshtml=",
               # Wine reads the arguments and the file names it is handed in
               # the locale's encoding: UTF-8, as a Windows user's names are
               # Unicode.
               LC_ALL="C.UTF-8")
    return env


def make_prefix(prefix):
    if os.path.exists(os.path.join(prefix, "system.reg")):
        return
    shutil.rmtree(prefix, ignore_errors=True)
    subprocess.run(["wineboot", "--init"], env=wine_env(prefix), stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300, check=True)
    # wineboot returns before the prefix's server has written it all.
    subprocess.run(["wineserver", "--wait"], env=wine_env(prefix), timeout=300)


def run(program, args, cwd, env=None, out=None):
    """Runs the program under wine; answers (exit code, stderr text), and
    puts its standard output's text into the list `out` when given. The
    streams are files, not pipes: the wine server and wine's own processes
    that a run starts keep its streams for their seconds of lingering, and a
    pipe's reader would wait for them."""
    with tempfile.TemporaryFile() as stdout, tempfile.TemporaryFile() as stderr:
        code = subprocess.run(["wine", program] + list(args), cwd=cwd, env=env or ENV,
                              stdin=subprocess.DEVNULL, stdout=stdout, stderr=stderr,
                              timeout=TIMEOUT).returncode
        if out is not None:
            stdout.seek(0)
            out.append(stdout.read().decode("utf-8", "replace"))
        stderr.seek(0)
        return code, stderr.read().decode("utf-8", "replace")


def run_on_console(program, args, cwd):
    """Runs the program under wine with its streams on a pseudo-terminal,
    which wine makes the program's console; answers (exit code, what the
    console showed, its escape sequences taken out)."""
    master, slave = pty.openpty()
    child = subprocess.Popen(["wine", program] + list(args), cwd=cwd, env=ENV,
                             stdin=subprocess.DEVNULL, stdout=slave, stderr=slave)
    os.close(slave)
    shown = b""
    deadline = time.monotonic() + TIMEOUT
    try:
        while time.monotonic() < deadline:
            if not select.select([master], [], [], 1)[0]:
                if child.poll() is not None:
                    break
                continue
            try:
                data = os.read(master, 4096)
            except OSError:  # the last writer has gone
                break
            if not data:
                break
            shown += data
        child.wait(timeout=10)
    finally:
        os.close(master)
        if child.poll() is None:
            child.kill()
            child.wait()
    text = re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", shown.decode("utf-8", "replace"))
    return child.returncode, text.replace("\r", "")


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

    def __init__(self, with_module=True, name=""):
        self.dir = tempfile.mkdtemp(prefix="quordemo-wine-" + name)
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


# Letters of no single ANSI code page: Latin-1's and Japanese.
NAMED = "Müsik 音楽"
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
    ("output in no directory, named outside the code page", None,
     ["--keys", NO_CARD, "--record-audio", NAMED + "/w.wav"], 2,
     re.escape(CANNOT + NAMED + "/w.wav: No such file or directory"), []),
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


class NamesOutsideTheCodePage(unittest.TestCase):
    """Names a Windows user may have (a folder "Müsik 音楽", a user called
    so) that no ANSI code page holds: the program beside its music in such a
    folder, its key script and its outputs named so, the same show."""

    def test_the_program_its_music_keys_and_outputs_in_such_a_folder(self):
        native = os.path.join(NATIVE, "quordemo")
        if not os.path.exists(native):
            self.skipTest("no native program in " + NATIVE)
        _, keys, _ = GOLDEN[1]  # music.log: the card, the music found beside the program
        outputs = ["--trace", "Spur ü.txt", "--record-audio", "Ton 音楽.wav",
                   "--frame-log", "Bilder 楽/frames.log"]
        with Scratch(name=NAMED + "-") as s:
            os.makedirs(os.path.join(s.run, "Bilder 楽"))
            with open(os.path.join(s.run, "Tasten ü.txt"), "w", encoding="utf-8") as f:
                f.write(keys.replace(",", "\n") + "\n")
            code, err = run(s.program, ["--headless", "--seed", "1", "--keys", "@Tasten ü.txt"]
                            + outputs, s.run)
            self.assertEqual((code, err), (0, ""))
            got = read(os.path.join(s.run, "Bilder 楽", "frames.log"))
            want = read(os.path.join(SOURCE, "tests", "golden", "music.log"))
            self.assertTrue(got == want, "music.log " + first_difference(got, want))
            # The native program, beside its music in a folder of the same name.
            native_bin = os.path.join(s.dir, "native", "bin")
            native_run = os.path.join(s.dir, "native", "run")
            os.makedirs(os.path.join(native_run, "Bilder 楽"))
            os.makedirs(native_bin)
            shutil.copy(native, native_bin)
            shutil.copy(os.path.join(s.bin, "Quordemo.mod"), native_bin)
            subprocess.run([os.path.join(native_bin, "quordemo"), "--headless", "--seed", "1",
                            "--keys", keys] + outputs,
                           cwd=native_run, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=TIMEOUT, check=True)
            self.assertEqual(read(os.path.join(s.run, "Ton 音楽.wav")),
                             read(os.path.join(native_run, "Ton 音楽.wav")))
            # The trace names where the music was found: the folder by its name.
            got = read(os.path.join(s.run, "Spur ü.txt")).replace(
                ("Z:" + s.bin + "/").encode(), b"BIN/")
            want = read(os.path.join(native_run, "Spur ü.txt")).replace(
                (native_bin + "/").encode(), b"BIN/")
            self.assertIn(b" open Quordemo.mod ok BIN/Quordemo.mod\n", got)
            self.assertTrue(got == want, "trace " + first_difference(got, want))

    def test_ffmpeg_exe_found_on_path_and_handed_the_names(self):
        # A stand-in for ffmpeg.exe in a folder named so, found on PATH: it
        # writes the arguments it was given, one a line, into the file its
        # last one names, and reads its input to the end, as ffmpeg would.
        compiler = shutil.which("x86_64-w64-mingw32-gcc")
        if not compiler:
            self.skipTest("no x86_64-w64-mingw32-gcc")
        with Scratch(name=NAMED + "-") as s:
            tools = os.path.join(s.dir, "Werkzeug " + NAMED)
            os.makedirs(tools)
            source = os.path.join(s.dir, "ffmpeg.c")
            with open(source, "w") as f:
                f.write(FAKE_FFMPEG)
            subprocess.run([compiler, "-municode", "-o", os.path.join(tools, "ffmpeg.exe"),
                            source], check=True, timeout=60)
            env = dict(ENV, WINEPATH="Z:" + tools.replace("/", "\\"))
            code, err = run(s.program, ["--headless", "--keys", "@40:ctrl-break",
                                        "--record-video", "Film " + NAMED + ".mkv"], s.run, env)
            self.assertEqual((code, err.splitlines()), (255, ["^C"]))  # the key script's break
            said = read(os.path.join(s.run, "Film " + NAMED + ".mkv")).decode().splitlines()
            self.assertEqual(said[0], "Z:" + tools.replace("/", "\\") + "\\ffmpeg.exe")
            self.assertEqual(said[-1], "Film " + NAMED + ".mkv")
            self.assertIn("-i", said)

    def test_a_console_shows_the_name_as_it_is(self):
        # Bytes of UTF-8 written to a console would be read in its code page
        # (437 here): "MÃ¼sik".
        with Scratch() as s:
            code, shown = run_on_console(s.program, ["--headless", "--trace", NAMED + "/t.txt"],
                                         s.run)
            self.assertEqual(code, 2, shown)
            self.assertIn(CANNOT + NAMED + "/t.txt: No such file or directory", shown)


FAKE_FFMPEG = r"""
#include <windows.h>
#include <stdio.h>
int wmain(int argc, wchar_t** argv) {
  HANDLE out = CreateFileW(argv[argc - 1], GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (out == INVALID_HANDLE_VALUE) return 1;
  for (int i = 0; i < argc; i++) {
    char line[4096];
    int n = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, line, sizeof line - 1, NULL, NULL);
    if (n <= 0) return 1;
    line[n - 1] = '\n';
    DWORD wrote;
    WriteFile(out, line, (DWORD)n, &wrote, NULL);
  }
  CloseHandle(out);
  char buffer[65536];
  DWORD got;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, NULL) && got) {
  }
  return 0;
}
"""


def roaming_folder():
    """The prefix's roaming application data, where the Windows program keeps
    its settings: the test's own prefix, never the person's."""
    (found,) = [d for d in glob.glob(os.path.join(ENV["WINEPREFIX"], "drive_c", "users", "*",
                                                  "AppData", "Roaming"))
                if os.sep + "Public" + os.sep not in d]
    return found


class SettingsFile(unittest.TestCase):
    """The settings file in %APPDATA%\\quordemo\\quordemo.conf: the same lines,
    the same checks as on Linux; a POSIX XDG_CONFIG_HOME or HOME that wine
    hands on is not Windows' and is not read."""

    def setUp(self):
        self.folder = os.path.join(roaming_folder(), "quordemo")
        self.conf = os.path.join(self.folder, "quordemo.conf")
        # The program's own name for it, as Windows has it.
        users = os.path.join(ENV["WINEPREFIX"], "drive_c")
        self.named = "C:/" + os.path.relpath(self.conf, users).replace(os.sep, "/")
        self.addCleanup(shutil.rmtree, self.folder, True)
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.folder)

    def test_its_lines_and_its_hostile_forms(self):
        big = "# " + "x" * (64 * 1024) + "\n"
        rows = [
            # what is at the path, lines wanted in --print-config, lines on stderr
            # A folder with Windows' backslashes, written with '/' as every path is.
            ("scaler = integer\nvolume = 40\nnonsense = 1\npictures-dir = C:\\Bilder %s\n"
             "videos-dir = ~\\Videos\\demos\nvideos-dir = Filme\n" % NAMED,
             ["scaler = integer", "volume = 40", "pictures-dir = C:/Bilder " + NAMED,
              "videos-dir = C:/users/%s/Videos/demos" % os.path.basename(
                  os.path.dirname(os.path.dirname(roaming_folder())))],
             ['quordemo: %s:3: no setting "nonsense" (ignored)',
              "quordemo: %s:6: videos-dir wants an absolute directory (or one in ~/) (ignored)"]),
            (None, ["volume = 100"], ["quordemo: %s: not a regular file"]),
            (big, ["volume = 100"], ["quordemo: %s: longer than 64 KiB"]),
        ]
        # Where a Linux run would look: never read by the Windows program.
        posix = os.path.join(self.folder, "posix")
        os.makedirs(os.path.join(posix, "quordemo"))
        with open(os.path.join(posix, "quordemo", "quordemo.conf"), "w") as f:
            f.write("volume = 7\n")
        env = dict(ENV, XDG_CONFIG_HOME=posix)
        for text, wanted, told in rows:
            with self.subTest(text=(text or "a directory")[:30]), Scratch() as s:
                if os.path.isfile(self.conf):
                    os.remove(self.conf)
                if text is None:
                    os.makedirs(self.conf)
                else:
                    with open(self.conf, "w", encoding="utf-8") as f:
                        f.write(text)
                out = []
                code, err = run(s.program, ["--print-config"], s.run, env, out)
                if text is None:
                    os.rmdir(self.conf)
                self.assertEqual(code, 0, err)
                self.assertEqual(err.splitlines(), [line % self.named for line in told])
                lines = out[0].splitlines()
                self.assertIn(self.named, lines[1])
                for line in wanted:
                    self.assertIn(line, lines)


def fresh_server():
    """Waits for the wine server a headless run left lingering to end: wine's
    processes that it started (its desktop among them) have no display, and
    a run with a window needs one that has."""
    subprocess.run(["wineserver", "-w"], env=ENV, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)


# How far the show has come, from its trace (written as it goes): the key
# that ends the loading screen is read on the retrace whose next line gives
# its memory back; the switch-off ends in text mode.
LOADING_TAKEN = re.compile(rb"^(\d+) key 32\n\1 free ", re.M)
TEXT_AGAIN = re.compile(rb"^\d+ mode 03$", re.M)


def type_through_the_show(trace, type_key, running, seconds=240):
    """Types Space until the loading screen has taken one, then Esc until the
    stars have closed, each again every 1.5 s: the loading screen throws keys
    away while it builds, and a slow machine builds it later. A key the show
    does not read is lost, as on the PC. Answers whether the show got there
    before `seconds` (and while `running()`)."""
    deadline = time.monotonic() + seconds
    for key, reached in (("space", LOADING_TAKEN), ("Escape", TEXT_AGAIN)):
        while not reached.search(read(trace) if os.path.exists(trace) else b""):
            if not running() or time.monotonic() > deadline:
                return False
            type_key(key)
            time.sleep(1.5)
    return True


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


class OnItsOwnXServer(unittest.TestCase):
    """A run whose window is on an Xvfb of the test's own (self.x), a fresh
    wine server under it, and xdotool for its keys."""

    def setUp(self):
        for tool in ("Xvfb", "xdotool"):
            if not shutil.which(tool):
                self.skipTest(tool + " is not installed")
        fresh_server()
        self.x = Xvfb()
        self.env = dict(ENV, DISPLAY=self.x.display)

    def tearDown(self):
        self.x.close()

    def xdotool(self, *args):
        return subprocess.run(["xdotool"] + list(args), env=self.env, capture_output=True,
                              text=True, timeout=10).stdout


class WindowRun(OnItsOwnXServer):
    """The whole program in its window under wine on an Xvfb of the test's
    own, typed into through XTest as a keyboard would: the dialog, the
    loading screen, the stars, the end screen that a key ends, exit 0."""

    def test_the_show_runs_to_its_end_screen_and_a_key_ends_it(self):
        # The window keeps its placement in a settings file that asks for it,
        # the file replaced whole.
        folder = os.path.join(roaming_folder(), "quordemo")
        self.addCleanup(shutil.rmtree, folder, True)
        os.makedirs(folder, exist_ok=True)
        conf = os.path.join(folder, "quordemo.conf")
        with open(conf, "w") as f:
            f.write("remember = yes\nsize = 640x480\n# kept as it is\n")
        with Scratch() as s:
            trace = os.path.join(s.run, "trace.txt")
            child = subprocess.Popen(["wine", s.program, "--window-text", "--trace", "Z:" + trace],
                                     cwd=s.run, env=self.env,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE)
            try:
                window = ""
                deadline = time.monotonic() + 30
                while not window and time.monotonic() < deadline and child.poll() is None:
                    window = self.xdotool("search", "--name", "Quorlax").split("\n")[0]
                    time.sleep(0.1)
                self.assertTrue(window, "no window")
                time.sleep(1.0)
                for key in ("n", "x"):
                    self.assertIsNone(child.poll(), "ended before " + key)
                    self.xdotool("key", "--window", window, key)
                    time.sleep(0.3)
                type_key = lambda key: self.xdotool("key", "--window", window, key)
                self.assertTrue(type_through_the_show(trace, type_key, lambda: child.poll() is None),
                                read(trace).decode("utf-8", "replace") if os.path.exists(trace)
                                else "no trace")
                # The end screen stays until a key.
                deadline = time.monotonic() + 60
                while child.poll() is None and time.monotonic() < deadline:
                    type_key("space")
                    time.sleep(1.5)
                err = child.communicate(timeout=30)[1].decode("utf-8", "replace")
                self.assertEqual(child.returncode, 0, err)
                self.assertEqual(os.listdir(folder), ["quordemo.conf"])
                self.assertRegex(read(conf).decode(), r"^remember = yes\nsize = \d+x\d+\n"
                                 r"# kept as it is\nfullscreen = no\n$")
            finally:
                if child.poll() is None:
                    child.kill()
                    child.wait()


class Pty:
    """A pseudo-terminal the program's console is bound to: wine gives a
    program started on a Unix terminal its console there, and hands on what
    is typed as input records and the text it writes. Everything written to
    the terminal is kept in `out`."""

    def __init__(self, columns, rows):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        self.out = b""
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        while True:
            try:
                ready, _, _ = select.select([self.master], [], [], 0.5)
                if not ready:
                    continue
                data = os.read(self.master, 65536)
            except OSError:
                return
            if not data:
                return
            with self.lock:
                self.out += data

    def text(self):
        with self.lock:
            return self.out.decode("utf-8", "replace")

    def wait_for(self, what, seconds, since=0):
        """The offset of `what` in the text after `since`, or -1 after `seconds`."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            at = self.text().find(what, since)
            if at >= 0:
                return at
            time.sleep(0.05)
        return -1

    def type(self, data):
        os.write(self.master, data)

    def start(self, argv, env, cwd, stdout=None):
        """The program with the terminal as its controlling terminal, as a
        shell starts it: Ctrl-C typed there is the terminal's interrupt.
        Standard output goes to the terminal unless given."""
        def controlling_terminal():
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
        child = subprocess.Popen(argv, cwd=cwd, env=env, stdin=self.slave,
                                 stdout=self.slave if stdout is None else stdout,
                                 stderr=self.slave, start_new_session=True,
                                 preexec_fn=controlling_terminal)
        os.close(self.slave)
        return child

    def close(self):
        os.close(self.master)
        self.reader.join(timeout=5)


def as_seen(text):
    """Terminal text without its control sequences: a cursor moved forward
    is blanks (wine's console draws the blanks of text it writes itself
    so), the rest is dropped."""
    text = re.sub(r"\x1b\[(\d*)C", lambda m: " " * int(m.group(1) or 1), text)
    return re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", text)


QUESTION = "Is your PC graced with the wondrous Audio device that is a Soundcard? (Y/N) : "


class ConsoleRun(OnItsOwnXServer):
    """The program started from a console, as from cmd or PowerShell: the
    dialog in the console, the show in its window, the end screen left on the
    console. Wine binds the console to a pseudo-terminal of the test's own;
    the window is on an Xvfb of the test's own."""

    def setUp(self):
        super().setUp()
        # Wide: wine's console counts the bytes of the escape sequences it
        # hands on as columns, and breaks a line it thinks full.
        self.pty = Pty(1000, 25)
        self.env = dict(ENV, DISPLAY=self.x.display, LANG="C.UTF-8")
        self.child = None

    def tearDown(self):
        if self.child and self.child.poll() is None:
            self.child.kill()
            self.child.wait()
        self.pty.close()
        super().tearDown()

    def visible_window(self):
        return self.xdotool("search", "--onlyvisible", "--name", "Quorlax").split("\n")[0]

    def test_the_dialog_is_in_the_console_the_show_in_the_window_the_end_screen_on_the_console(self):
        shell = os.path.join(BUILD, "console-shell.exe")
        with Scratch() as s:
            # Started by a shell that shares the console, as cmd does.
            # The trace tells how far the show came when it does not end.
            trace = os.path.join(s.run, "trace.txt")
            self.child = self.pty.start(["wine", shell, s.program, "--trace", "Z:" + trace],
                                        self.env, s.run)
            asked = self.pty.wait_for(QUESTION, 30)
            self.assertGreaterEqual(asked, 0, "no dialog on the console:\n" + self.pty.text())
            # The dialog's colours are the console's sequences.
            self.assertIn("\x1b[0;38;2;170;170;170;48;2;0;0;0m", self.pty.text())
            self.assertEqual(self.visible_window(), "", "a window during the dialog")
            self.pty.type(b"n")
            self.assertGreaterEqual(self.pty.wait_for("SoundBlaster compatible.", 10, asked), 0,
                                    self.pty.text()[asked:])
            self.pty.type(b"x")
            # The show's keys go to the window.
            window = ""
            deadline = time.monotonic() + 20
            while not window and time.monotonic() < deadline:
                window = self.visible_window()
                time.sleep(0.2)
            self.assertTrue(window, "no window for the show")
            shown = len(self.pty.text())
            # Each key is typed as a keyboard would, into the window given the focus.
            def type_key(key):
                self.xdotool("windowfocus", "--sync", window)
                self.xdotool("key", key)
            self.assertTrue(type_through_the_show(trace, type_key,
                                                  lambda: self.child.poll() is None),
                            read(trace).decode("utf-8", "replace") if os.path.exists(trace)
                            else "no trace")
            try:
                self.child.wait(timeout=60)
            except subprocess.TimeoutExpired:
                self.fail("the show did not end; its trace:\n%s\nthe terminal's last:\n%s" %
                          (read(trace).decode("utf-8", "replace") if os.path.exists(trace) else "",
                           as_seen(self.pty.text())[-1500:]))
            time.sleep(0.5)  # the terminal's last bytes
            text = as_seen(self.pty.text()[shown:])
            self.assertEqual(self.child.returncode, 0, text)
            self.assertIn("[shell] exit 0", text)
            # The end screen is left on the console, after the show.
            for line in ("Hello again, viewer!", "TAKE ME TO YOUR DJ"):
                self.assertIn(line, text)
            # The console's modes are as the shell had them.
            modes = re.findall(r"\[shell\] modes (\w+): (in \w+ out \w+)", as_seen(self.pty.text()))
            self.assertEqual([m[0] for m in modes], ["before", "after"], text)
            self.assertEqual(modes[0][1], modes[1][1])

    def test_ctrl_c_in_the_dialog_is_a_break(self):
        # Wine hands a typed Ctrl-C to the control handler of a program started
        # on the terminal itself (not to a shell's child).
        with Scratch() as s:
            self.child = self.pty.start(["wine", s.program], self.env, s.run)
            asked = self.pty.wait_for(QUESTION, 30)
            self.assertGreaterEqual(asked, 0, "no dialog on the console:\n" + self.pty.text())
            self.pty.type(b"\x03")
            self.child.wait(timeout=20)
            self.assertEqual(self.child.returncode, 255, self.pty.text()[asked:])
            self.assertGreaterEqual(self.pty.wait_for("^C", 5, asked), 0, self.pty.text()[asked:])

    def test_output_into_a_file_is_the_text_as_lines(self):
        # Keys typed into the console, the text into a file, as on Linux.
        with Scratch() as s:
            path = os.path.join(s.run, "dialog.txt")
            with open(path, "wb") as out:
                self.child = self.pty.start(["wine", s.program], self.env, s.run, stdout=out)
            deadline = time.monotonic() + 30
            while QUESTION.encode() not in read(path) and time.monotonic() < deadline:
                time.sleep(0.05)
            self.pty.type(b"n")
            deadline = time.monotonic() + 10
            while b"compatible." not in read(path) and time.monotonic() < deadline:
                time.sleep(0.05)
            self.pty.type(b"\x03")
            self.child.wait(timeout=20)
            self.assertEqual(self.child.returncode, 255, self.pty.text())
            text = read(path).decode("utf-8")
            self.assertNotIn("\x1b", text)
            lines = text.split("\n")
            self.assertEqual(lines[:3], ["Quorlax Promo - Vantor `96", "",
                                         "Until I find out how to work out if you`re running in "
                                         "Windows, it leaves me to"])
            self.assertIn(QUESTION + "N", lines)
            self.assertIn("^C", lines, lines[-4:])


class ExplorerStart(OnItsOwnXServer):
    """Started from Explorer, Windows makes the program a console of its own,
    with a window: wine's wineconsole does the same. The program lets it go
    and everything is in its window from the dialog on."""

    def test_the_dialog_is_in_the_window(self):
        with Scratch() as s:
            # wineconsole outlives its program: the trace tells the program's
            # end (named whole: wineconsole starts it in a folder of its own).
            trace = os.path.join(s.run, "trace.txt")
            child = subprocess.Popen(["wine", "wineconsole", s.program, "--trace", "Z:" + trace],
                                     cwd=s.run, env=self.env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                window = ""
                deadline = time.monotonic() + 30
                while not window and time.monotonic() < deadline:
                    window = self.xdotool("search", "--onlyvisible", "--name",
                                          "Quorlax").split("\n")[0]
                    time.sleep(0.1)
                self.assertTrue(window, "no window for the dialog")
                # The trace is in place once the show starts, just after the window.
                deadline = time.monotonic() + 10
                while not os.path.exists(trace) and time.monotonic() < deadline:
                    time.sleep(0.1)
                self.assertNotIn(b"exit", read(trace))
                # Ctrl-C in the window is the PC's Ctrl-Break.
                self.xdotool("windowfocus", "--sync", window)
                self.xdotool("key", "ctrl+c")
                deadline = time.monotonic() + 15
                while not read(trace).endswith(b"exit 255\n") and time.monotonic() < deadline:
                    time.sleep(0.1)
                self.assertTrue(read(trace).endswith(b"exit 255\n"), read(trace)[-200:])
            finally:
                child.kill()
                child.wait()
                # wineconsole and the program go on without the wine that
                # started them: they are told apart by the scratch folder.
                for pid in os.listdir("/proc"):
                    try:
                        with open("/proc/%s/cmdline" % pid, "rb") as f:
                            if s.dir.encode() in f.read():
                                os.kill(int(pid), 9)
                    except (OSError, ValueError):
                        pass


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
