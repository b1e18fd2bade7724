#!/usr/bin/env python3
"""What the window costs: the whole program in a window on an Xvfb of its own
(no window manager), its dialog on a pseudo-terminal, keys typed as a person
would. Reports, for each window size, the CPU of the program and of the X
server in the loading screen and in the stars (percent of one core), the
program's peak RSS (its own: VmHWM; and as wait4 reports it, its children's
included), and the retrace lateness from its frame log (median, p99,
the worst, the retraces missed in the show and around the mode switches and the
full-screen toggles, and apart from those the ones that passed while the dialog
waited for a key), next to what the machine allows any X client and its load: the
floor program (bench/retrace_floor, built with the benchmarks) on the same X
server just before: sleeping to the same absolute deadlines on the clock alone
(its lateness: floor_clock_median_us, floor_clock_p99_us), on a timer, its X
connection and a tty as the program does, once only sleeping (floor_sleep_cpu)
and once also putting a small shared-memory rectangle each retrace (floor_cpu,
floor_x_cpu and its lateness, floor_median_us and floor_p99_us), and once
writing and putting a tenth of the window's pixels each retrace
(floor_area_cpu: what moving as much picture as the scroller does costs).

The loading screen and the stars are measured in turns with the floor: four
rounds of 2 s of the program, each followed by 2 s of the floor client on an
X server of its own while the program goes on unmeasured. NAME_cpu and
NAME_x_cpu are the program's and its server's medians, NAME_floor_cpu and
NAME_floor_x_cpu the floor's; NAME_ratio is the median of the rounds' ratios
of ours to the floor's (NAME_ratio_range their spread), NAME_x_ratio the
server's to ours. On a shared machine the load moves over seconds: a ratio of
turns this short holds where two means a minute apart do not.

    python3 bench/window_run.py [--program build/quordemo] [--sizes 640x480,1280x960]
        [--option ARG]... [--floor build/bench/retrace_floor] [--json FILE]
        [--screen 1920x1080] [--card] [--audio-driver NAME]

--card answers that there is a sound card the program finds by itself, so
that the music plays (on SDL's audio driver NAME, dummy unless asked: a name
SDL has no driver for is a machine without a sound device, where the card
plays on the retrace clock); without it the run has no card.

A full-screen run is --screen 3840x2160 --sizes 3840x2160 --option=--fullscreen:
the stars are measured full screen, and F11 goes to a window and back.

Window sizes are asked for with --size WxH when the program knows it, else
with --scale N. Needs Xvfb, and libX11 and libXtst for finding the window and
pressing F11.
"""

import argparse
import ctypes
import ctypes.util
import json
import os
import pty
import select
import signal
import statistics
import subprocess
import sys
import tempfile
import time

PERIOD_US = 1e6 / (25.175e6 / (800 * 449))  # the mode 13h retrace, 70.0863 Hz
TITLE = b"Quorlax Promo - Vantor `96"
SCREEN = (1920, 1080)


def cpu_ns(pid):
    """Run time of every thread of a process, in nanoseconds."""
    total = 0
    try:
        for tid in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                    total += int(f.read().split()[0])
            except OSError:
                pass
    except OSError:
        pass
    return total


class X:
    """The few Xlib calls the run needs, through ctypes."""

    def __init__(self, display):
        self.lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.tst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        L = self.lib
        L.XOpenDisplay.restype = ctypes.c_void_p
        L.XOpenDisplay.argtypes = [ctypes.c_char_p]
        L.XDefaultRootWindow.restype = ctypes.c_ulong
        L.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        L.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 4
        L.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
        L.XFree.argtypes = [ctypes.c_void_p]
        L.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        L.XKeysymToKeycode.restype = ctypes.c_ubyte
        L.XFlush.argtypes = [ctypes.c_void_p]
        L.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        L.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
        L.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        self.handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(
            lambda d, e: 0)
        L.XSetErrorHandler(self.handler)
        self.tst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                               ctypes.c_ulong]
        self.d = L.XOpenDisplay(display.encode())
        if not self.d:
            raise RuntimeError("cannot open display " + display)

    def find(self, w=None):
        L = self.lib
        if w is None:
            w = L.XDefaultRootWindow(self.d)
        name = ctypes.c_char_p()
        if L.XFetchName(self.d, w, ctypes.byref(name)) and name.value:
            match = name.value == TITLE
            L.XFree(name)
            if match:
                return w
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children = ctypes.POINTER(ctypes.c_ulong)()
        n = ctypes.c_uint()
        found = 0
        if L.XQueryTree(self.d, w, ctypes.byref(root), ctypes.byref(parent),
                        ctypes.byref(children), ctypes.byref(n)):
            for i in range(n.value):
                found = self.find(children[i])
                if found:
                    break
            if children:
                L.XFree(children)
        return found

    def geometry(self, w):
        root = ctypes.c_ulong()
        x, y = ctypes.c_int(), ctypes.c_int()
        width, height, border, depth = (ctypes.c_uint() for _ in range(4))
        if not self.lib.XGetGeometry(self.d, w, ctypes.byref(root), ctypes.byref(x),
                                     ctypes.byref(y), ctypes.byref(width), ctypes.byref(height),
                                     ctypes.byref(border), ctypes.byref(depth)):
            return None
        return (width.value, height.value)

    def key(self, w, keysym):
        L = self.lib
        L.XSetInputFocus(self.d, w, 1, 0)
        code = L.XKeysymToKeycode(self.d, keysym)
        self.tst.XTestFakeKeyEvent(self.d, code, 1, 0)
        self.tst.XTestFakeKeyEvent(self.d, code, 0, 0)
        L.XSync(self.d, 0)


XK_F11 = 0xFFC8


def start_xvfb(screen=None):
    screen = screen or SCREEN
    r, w = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(w), "-screen", "0", f"{screen[0]}x{screen[1]}x24",
         "-nolisten", "tcp"], pass_fds=(w,), stdin=subprocess.DEVNULL,
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    while select.select([r], [], [], 10)[0]:
        c = os.read(r, 1)
        if not c or c == b"\n":
            break
        number += c
    os.close(r)
    if not number:
        xvfb.kill()
        raise RuntimeError("Xvfb did not start")
    return xvfb, ":" + number.decode()


def floor_run(floor, display, xvfb, seconds, *extra):
    """What any X client on this machine costs at the retrace clock: the floor
    program on the same X server for `seconds`, with a pseudo-terminal as its
    tty. Its CPU and the X server's (percent of one core) and its lateness."""
    master, slave = os.openpty()
    env = {"PATH": "/usr/bin:/bin", "DISPLAY": display}
    x_before, t_before = cpu_ns(xvfb.pid), time.monotonic()
    child = subprocess.Popen([floor, str(seconds), *extra], stdin=slave, stdout=subprocess.PIPE,
                             env=env)
    os.close(slave)
    try:
        out, _ = child.communicate(timeout=seconds + 20)
    except subprocess.TimeoutExpired:
        child.kill()
        out, _ = child.communicate()
    wall = time.monotonic() - t_before
    x_after = cpu_ns(xvfb.pid)
    os.close(master)
    if child.returncode != 0:
        raise RuntimeError("the floor program failed: " + floor)
    r = json.loads(out)
    r["x_cpu"] = 100.0 * (x_after - x_before) / (wall * 1e9)
    return r


def floor_figures(floor, display, xvfb, seconds=8, area=0):
    """The floor beside the program: a client that sleeps on the clock alone
    (what the clock allows), one that sleeps as the program does (on a timer,
    its X connection and the tty), one that also puts a small rectangle
    each retrace, and (area > 0) one that writes and puts that many pixels
    each retrace (floor_area_cpu, floor_area_x_cpu)."""
    clock = floor_run(floor, display, xvfb, seconds, "--no-draw", "--nanosleep")
    sleeper = floor_run(floor, display, xvfb, seconds, "--no-draw")
    client = floor_run(floor, display, xvfb, seconds)
    moving = {}
    if area > 0:
        r = floor_run(floor, display, xvfb, seconds, "--area", str(int(area)))
        moving = {"floor_area_px": int(area), "floor_area_cpu": r["cpu_percent"],
                  "floor_area_x_cpu": r["x_cpu"]}
    return {**moving, "floor_clock_median_us": clock["late_median_us"],
            "floor_clock_p99_us": clock["late_p99_us"],
            "floor_sleep_cpu": sleeper["cpu_percent"],
            "floor_cpu": client["cpu_percent"], "floor_x_cpu": client["x_cpu"],
            "floor_median_us": client["late_median_us"], "floor_p99_us": client["late_p99_us"],
            "floor_max_us": client["late_max_us"], "load": os.getloadavg()[0]}


# The turns of ours and the floor's in the loading screen and in the stars.
ROUND_S, ROUNDS = 2.0, 4


def round_figures(name, turns):
    """Medians of the turns: ours (NAME_cpu, NAME_x_cpu), the floor's beside
    them (NAME_floor_cpu, NAME_floor_x_cpu), and of each round's ratios, ours
    to the floor's (NAME_ratio) and the X server's to ours (NAME_x_ratio),
    with their spread (lowest and highest); and ours while the floor ran to
    the floor's (NAME_ratio_beside)."""
    def med(key):
        v = [t[key] for t in turns if t[key] is not None]
        return statistics.median(v) if v else None
    r = {name + "_cpu": med("cpu"), name + "_x_cpu": med("x_cpu"),
         name + "_floor_cpu": med("floor_cpu"), name + "_floor_x_cpu": med("floor_x_cpu")}
    ratios = [t["cpu"] / t["floor_cpu"] for t in turns if t["cpu"] and t["floor_cpu"]]
    x_ratios = [t["x_cpu"] / t["cpu"] for t in turns if t["cpu"] and t["x_cpu"] is not None]
    if ratios:
        r[name + "_ratio"] = statistics.median(ratios)
        r[name + "_ratio_range"] = [min(ratios), max(ratios)]
    if x_ratios:
        r[name + "_x_ratio"] = statistics.median(x_ratios)
    # The same from ours measured while the floor ran (on an X server of its
    # own): no drift of the machine between the two figures.
    beside = [t["beside_cpu"] / t["floor_cpu"] for t in turns
              if t.get("beside_cpu") and t["floor_cpu"]]
    if beside:
        r[name + "_ratio_beside"] = statistics.median(beside)
        r[name + "_ratio_beside_range"] = [min(beside), max(beside)]
    r[name + "_rounds"] = turns
    return r


def knows_size(program):
    out = subprocess.run([program, "--help"], capture_output=True, text=True).stdout
    return "--size" in out


class Run:
    def __init__(self, program, size, extra, floor=None, screen=None, card=False,
                 audio_driver="dummy", floor_area=0.1):
        self.program = program
        self.card = card
        self.audio_driver = audio_driver
        self.floor_area = floor_area
        self.screen = screen
        self.floor = floor
        self.size = size
        self.extra = extra
        self.samples = []  # (time, our cpu ns, X cpu ns)
        self.rounds = {}   # name -> the turns of alternate()
        self.events = {}   # name -> monotonic time
        self.out = b""

    def sample(self):
        try:
            with open(f"/proc/{self.pid}/status") as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        self.hwm_kb = max(getattr(self, "hwm_kb", 0), int(line.split()[1]))
        except OSError:
            pass
        self.samples.append((time.monotonic(), cpu_ns(self.pid), cpu_ns(self.xvfb.pid)))

    def pause(self, seconds):
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            if select.select([self.master], [], [], min(left, 0.25))[0]:
                try:
                    self.out += os.read(self.master, 65536)
                except OSError:
                    pass
            self.sample()

    def wait_text(self, text, seconds):
        end = time.monotonic() + seconds
        while text not in self.out and time.monotonic() < end:
            self.pause(0.05)
        return text in self.out

    def type(self, b):
        os.write(self.master, b)

    def alternate(self, name, slot, rounds):
        """Ours and the floor in turns: `rounds` times `slot` seconds of the
        program alone (its CPU and its X server's), then the floor client as
        long on an X server of its own, while the program goes on unmeasured.
        The machine's load moves over seconds; turns this short see the same
        load, and the median of the rounds' ratios shows what a long mean
        hides."""
        got = []
        for _ in range(rounds):
            t0 = time.monotonic()
            self.pause(slot)
            ours, ours_x = self.share(t0, time.monotonic())
            floor = self.floor_turn(slot) if self.floor else None
            got.append({"cpu": ours, "x_cpu": ours_x,
                        "floor_cpu": floor and floor["cpu_percent"],
                        "floor_x_cpu": floor and floor["x_cpu"],
                        "beside_cpu": floor and floor["ours_cpu"],
                        "beside_x_cpu": floor and floor["ours_x_cpu"]})
        self.rounds[name] = got

    def floor_turn(self, seconds):
        """The floor client (a small rectangle each retrace) for `seconds` on
        its own X server, the program's tty read and its CPU sampled
        meanwhile."""
        master, slave = os.openpty()
        env = {"PATH": "/usr/bin:/bin", "DISPLAY": self.floor_display}
        child = subprocess.Popen([self.floor, str(seconds)], stdin=slave,
                                 stdout=subprocess.PIPE, env=env)
        os.close(slave)
        # The server's CPU inside the floor's own loop: the client's start
        # and end (the connection, the window, the server's reset after its
        # last client) are not what a retrace costs.
        started = time.monotonic()
        self.pause(0.2)
        # Ours in the same stretch of time as the floor's (which the machine's
        # load moves alike), as well as in a turn of its own.
        x0, t0, o0, ox0 = (cpu_ns(self.floor_xvfb.pid), time.monotonic(), cpu_ns(self.pid),
                           cpu_ns(self.xvfb.pid))
        self.pause(max(0.1, started + seconds - 0.1 - time.monotonic()))
        x1, t1, o1, ox1 = (cpu_ns(self.floor_xvfb.pid), time.monotonic(), cpu_ns(self.pid),
                           cpu_ns(self.xvfb.pid))
        end = t1 + 20
        while child.poll() is None and time.monotonic() < end:
            self.pause(0.05)
        if child.poll() is None:
            child.kill()
        out = child.communicate()[0]
        os.close(master)
        if child.returncode != 0:
            raise RuntimeError("the floor program failed: " + self.floor)
        r = json.loads(out)
        r["x_cpu"] = 100.0 * (x1 - x0) / ((t1 - t0) * 1e9)
        r["ours_cpu"] = 100.0 * (o1 - o0) / ((t1 - t0) * 1e9)
        r["ours_x_cpu"] = 100.0 * (ox1 - ox0) / ((t1 - t0) * 1e9)
        return r

    def log(self):
        rows = []
        try:
            with open(self.framelog) as f:
                for line in f:
                    p = line.split()
                    if len(p) == 5:
                        rows.append((int(p[0]), p[1], p[2], p[3], int(p[4])))
        except OSError:
            pass
        return rows

    def go(self):
        self.xvfb, display = start_xvfb(self.screen)
        x = X(display)
        w, h = self.size
        # The floor first, on the same X server, before the program loads it.
        try:
            self.floor_figures = floor_figures(
                self.floor, display, self.xvfb,
                area=self.floor_area * w * h) if self.floor else {}
        except BaseException:
            self.xvfb.terminate()
            self.xvfb.wait()
            raise
        # The floor's turns beside the program go to an X server of their
        # own, so that each server's CPU is one client's.
        if self.floor:
            try:
                self.floor_xvfb, self.floor_display = start_xvfb(self.screen)
            except BaseException:
                self.xvfb.terminate()
                self.xvfb.wait()
                raise
        tmp = tempfile.mkdtemp(prefix="quordemo-run-")
        self.framelog = os.path.join(tmp, "frames.txt")
        w, h = self.size
        args = [self.program, "--frame-log", self.framelog]
        if knows_size(self.program):
            args += ["--size", f"{w}x{h}"]
        else:
            args += ["--scale", str(w // 320)]
        args += self.extra
        env = {"PATH": "/usr/bin:/bin", "DISPLAY": display, "TERM": "xterm-256color",
               "COLORTERM": "truecolor", "SDL_AUDIODRIVER": self.audio_driver}
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            os.chdir(os.path.dirname(os.path.abspath(self.program)))
            os.execve(args[0], args, env)
        self.t0 = time.monotonic()
        try:
            self.script(x)
        finally:
            status = None
            for _ in range(200):
                got, st, ru = os.wait4(self.pid, os.WNOHANG)
                if got == self.pid:
                    status, rusage = st, ru
                    break
                self.pause(0.05)
            if status is None:
                os.kill(self.pid, signal.SIGKILL)
                _, status, rusage = os.wait4(self.pid, 0)
            self.rss_kb = rusage.ru_maxrss
            self.status = os.waitstatus_to_exitcode(status)
            self.xvfb.terminate()
            self.xvfb.wait()
            if self.floor:
                self.floor_xvfb.terminate()
                self.floor_xvfb.wait()
        return self.report()

    def script(self, x):
        if not self.wait_text(b"(Y/N) : ", 10):
            raise RuntimeError("no dialog: " + self.out.decode(errors="replace"))
        if self.card:
            # A card found by itself: the music plays.
            self.type(b"y")
            self.wait_text(b"its settings? (Y/N) : ", 5)
            self.type(b"n")
            self.wait_text(b"reveal your fate...", 5)
        else:
            # No sound card: the window alone, without the mixing thread.
            self.type(b"n")
            self.wait_text(b"SoundBlaster compatible.", 5)
        self.type(b"x")
        win = 0
        end = time.monotonic() + 15
        while not win and time.monotonic() < end:
            self.pause(0.05)
            win = x.find()
        if not win:
            raise RuntimeError("no window")
        self.events["window"] = time.monotonic()
        self.geometry = x.geometry(win)
        # The table is built for about 26 s; a key after that starts the fade.
        self.pause(5)
        self.events["loading_from"] = time.monotonic()
        self.alternate("loading", ROUND_S, ROUNDS)
        self.events["loading_to"] = time.monotonic()
        self.pause(max(0.0, self.events["window"] + 28 - time.monotonic()))
        stars = None
        end = time.monotonic() + 40
        while stars is None and time.monotonic() < end:
            self.type(b" ")
            self.pause(0.5)
            stars = self.stars_start(self.log())
        if stars is None:
            raise RuntimeError("the loading screen did not end")
        self.events["stars_seen"] = time.monotonic()
        self.pause(1)
        self.alternate("stars", ROUND_S, ROUNDS)
        self.events["stars_measured"] = time.monotonic()
        win = x.find() or win
        x.key(win, XK_F11)
        self.events["fullscreen_on"] = time.monotonic()
        self.pause(1.5)
        self.fullscreen_geometry = x.geometry(x.find() or win)
        x.key(x.find() or win, XK_F11)
        self.events["fullscreen_off"] = time.monotonic()
        self.pause(1.5)
        self.type(b"\x1b")
        self.events["esc"] = time.monotonic()
        self.pause(6)

    @staticmethod
    def stars_start(rows):
        """The first retrace of the stars: the colours come back after the
        loading screen's fade to black (the program's clock, microseconds)."""
        black = None
        for n, mode, frame, dac, t in rows:
            if mode != "13":
                continue
            if dac == "%08x" % __import__("zlib").crc32(bytes(768)):
                black = n
            elif black is not None and n > black:
                return n
        return None

    def share(self, t_from, t_to):
        """CPU of ours and of the X server between two monotonic times, in
        percent of one core."""
        inside = [s for s in self.samples if t_from <= s[0] <= t_to]
        if len(inside) < 2:
            return None, None
        a, b = inside[0], inside[-1]
        wall = (b[0] - a[0]) * 1e9
        return 100.0 * (b[1] - a[1]) / wall, 100.0 * (b[2] - a[2]) / wall

    def report(self):
        rows = self.log()
        late = [t - round(n * PERIOD_US) for n, _, _, _, t in rows]
        graphics = [t - round(n * PERIOD_US) for n, m, _, _, t in rows if m == "13"]
        r = {"size": "%dx%d" % self.size, "exit": self.status, "peak_rss_mb": getattr(self, "hwm_kb", 0) / 1024,
             "peak_rss_with_children_mb": self.rss_kb / 1024,
             "window": self.geometry, "fullscreen_window": getattr(self, "fullscreen_geometry",
                                                                   None)}
        r.update(self.floor_figures)
        if not rows:
            return r
        # Program clock to monotonic: the program starts a moment after the fork.
        first13 = next(i for i, row in enumerate(rows) if row[1] == "13")
        stars = self.stars_start(rows)
        for name, turns in self.rounds.items():
            r.update(round_figures(name, turns))
        r["late_median_us"] = statistics.median(late)
        r["late_p99_us"] = sorted(late)[int(len(late) * 0.99)]
        r["late_max_us"] = max(late)
        r["late13_median_us"] = statistics.median(graphics)
        r["late13_p99_us"] = sorted(graphics)[int(len(graphics) * 0.99)]
        # In the show itself, mode 13h; before it the dialog blocks on the
        # tty for its keys, and the retraces that pass meanwhile are logged
        # when the key comes (as a PC does not watch them in a BIOS key wait).
        last13 = max(i for i, row in enumerate(rows) if row[1] == "13")
        show = late[first13:last13 + 1]
        r["missed_total"] = sum(1 for v in show if v > PERIOD_US)
        r["passed_in_key_waits"] = sum(1 for v in late if v > PERIOD_US) - r["missed_total"]

        def missed_near(n0, span=140):
            seg = [t - round(n * PERIOD_US) for n, _, _, _, t in rows if n0 - 5 <= n <= n0 + span]
            return sum(1 for v in seg if v > PERIOD_US), max(seg) if seg else None

        r["mode13_switch_missed_worst"] = missed_near(rows[first13][0])
        r["mode03_switch_missed_worst"] = missed_near(rows[last13][0], 20)
        # The toggles, placed on the program's clock by the frame log's own
        # clock (program time ~ monotonic - t0).
        for name in ("fullscreen_on", "fullscreen_off"):
            if name in self.events:
                t_prog = (self.events[name] - self.t0) * 1e6
                n0 = min(rows, key=lambda row: abs(row[4] - t_prog))[0]
                r[name + "_missed_worst"] = missed_near(n0 - 20, 100)
        r["stars_first_retrace"] = stars
        return r


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", default="build/quordemo")
    ap.add_argument("--sizes", default="640x480,1280x960")
    ap.add_argument("--option", action="append", default=[])
    ap.add_argument("--floor", help="the floor program (default: bench/retrace_floor beside "
                    "the program)")
    ap.add_argument("--json")
    ap.add_argument("--card", action="store_true")
    ap.add_argument("--audio-driver", default="dummy")
    ap.add_argument("--screen", default="%dx%d" % SCREEN, help="the X server's screen")
    ap.add_argument("--floor-area", type=float, default=0.1,
                    help="the share of the window the moving floor puts each retrace (about "
                    "what the loading screen's scroller changes); 0: none")
    a = ap.parse_args()
    screen = tuple(int(v) for v in a.screen.split("x"))
    floor = a.floor or os.path.join(os.path.dirname(os.path.abspath(a.program)), "bench",
                                    "retrace_floor")
    if not os.access(floor, os.X_OK):
        sys.exit("window_run.py: no floor program at %s (build the benchmarks, or --floor)" % floor)
    results = []
    for s in a.sizes.split(","):
        w, h = (int(v) for v in s.split("x"))
        r = Run(os.path.abspath(a.program), (w, h), a.option, os.path.abspath(floor), screen,
                a.card, a.audio_driver, a.floor_area).go()
        results.append(r)
        print(json.dumps(r), flush=True)
    if a.json:
        with open(a.json, "w") as f:
            json.dump(results, f, indent=1)


if __name__ == "__main__":
    main()
