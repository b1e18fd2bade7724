#!/usr/bin/env python3
"""How soon the program shows its dialog, measured from exec, on an Xvfb of
its own (no window manager), runs taken in turn so that the machine's load
falls on all of them alike.

- On a terminal: the time from exec to the first byte of the dialog's first
  line on a pseudo-terminal (the program's controlling tty, as in a terminal
  window), beside the time the same program needs to start and end with
  --version (exec, libraries, exit). The ratio is what counts.
- In the window (--window-text): the time from exec to the first lit pixel
  of the window, beside a peer that shows a text console in a window of its
  own: Debian's dosbox with a console-only configuration (no sound, nothing
  mounted, nothing run: its prompt), when it is installed.

    python3 bench/startup.py [--program build/quordemo] [--runs 15] [--peer dosbox]
        [--json FILE]

The exec moment is taken by the child itself just before execve and sent to
the parent through a pipe that the exec closes. Each run starts on an X
server that has been quiet for a moment (QUIET_S): Xvfb takes a connection
that comes within tens of milliseconds of another one closing some 40 ms
late, which a person starting the program does not meet and which would
only measure the run before. A window's pixels are looked
at by polling XGetImage as fast as the server answers (a millisecond or two
of resolution; the same for both).
"""

import argparse
import ctypes
import json
import os
import select
import shutil
import signal
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_run import X, start_xvfb  # noqa: E402

DIALOG = b"Quorlax Promo"
QUIET_S = 0.3
ZPIXMAP = 2

DOSBOX_CONF = """[sdl]
fullscreen=false
output=surface
[render]
aspect=false
scaler=none
[mixer]
nosound=true
[midi]
mpu401=none
mididevice=none
[sblaster]
sbtype=none
[gus]
gus=false
[speaker]
pcspeaker=false
tandy=off
disney=false
[joystick]
joysticktype=none
[serial]
serial1=disabled
serial2=disabled
serial3=disabled
serial4=disabled
[ipx]
ipx=false
[autoexec]
"""


def now_ns():
    return time.clock_gettime_ns(time.CLOCK_MONOTONIC)


def spawn(args, env, cwd=None):
    """The program on a new pseudo-terminal as its controlling tty; answers
    (pid, master, the monotonic ns of its exec)."""
    r, w = os.pipe()
    pid, master = os.forkpty()
    if pid == 0:
        try:
            os.close(r)
            if cwd:
                os.chdir(cwd)
            t = now_ns()
            os.write(w, t.to_bytes(8, "little"))
            os.execve(args[0], args, env)
        finally:
            os._exit(127)
    os.close(w)
    t = b""
    while len(t) < 8:
        part = os.read(r, 8 - len(t))
        if not part:
            break
        t += part
    os.close(r)
    return pid, master, int.from_bytes(t, "little")


def drain(master, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if not select.select([master], [], [], 0.05)[0]:
            continue
        try:
            if not os.read(master, 65536):
                return
        except OSError:
            return


def finish(pid, master):
    """Ends a run that is still going (SIGTERM, then SIGKILL) and reaps it."""
    for sig, wait in ((signal.SIGTERM, 3.0), (signal.SIGKILL, 3.0)):
        try:
            os.kill(pid, sig)
        except ProcessLookupError:
            pass
        end = time.monotonic() + wait
        while time.monotonic() < end:
            got, _ = os.waitpid(pid, os.WNOHANG)
            if got == pid:
                os.close(master)
                return
            drain(master, 0.02)
    os.waitpid(pid, 0)
    os.close(master)


def version_run(program, env):
    """exec to exit of `program --version`, ms."""
    pid, master, t0 = spawn([program, "--version"], env)
    os.waitpid(pid, 0)
    t1 = now_ns()
    drain(master, 0)
    os.close(master)
    return (t1 - t0) / 1e6


def dialog_run(program, env):
    """exec to the first byte of the dialog on the tty, ms."""
    pid, master, t0 = spawn([program], env)
    out, t1 = b"", None
    end = time.monotonic() + 10
    while t1 is None and time.monotonic() < end:
        if not select.select([master], [], [], 0.5)[0]:
            continue
        try:
            part = os.read(master, 65536)
        except OSError:
            break
        if not part:
            break
        out += part
        if DIALOG in out:
            t1 = now_ns()
    finish(pid, master)
    if t1 is None:
        raise RuntimeError("no dialog on the tty: " + out.decode(errors="replace"))
    return (t1 - t0) / 1e6


class Pixels(X):
    """Finds a top-level window by the start of its name and tells whether
    it shows any lit pixel."""

    def __init__(self, display):
        super().__init__(display)
        L = self.lib
        L.XGetImage.restype = ctypes.c_void_p
        L.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        L.XDestroyImage.argtypes = [ctypes.c_void_p]
        L.XCloseDisplay.argtypes = [ctypes.c_void_p]
        L.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]

    def find_named(self, prefix):
        L = self.lib
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children = ctypes.POINTER(ctypes.c_ulong)()
        n = ctypes.c_uint()
        found = 0
        if L.XQueryTree(self.d, L.XDefaultRootWindow(self.d), ctypes.byref(root),
                        ctypes.byref(parent), ctypes.byref(children), ctypes.byref(n)):
            for i in range(n.value):
                name = ctypes.c_char_p()
                if L.XFetchName(self.d, children[i], ctypes.byref(name)) and name.value:
                    hit = name.value.startswith(prefix)
                    L.XFree(name)
                    if hit:
                        found = children[i]
                        break
            if children:
                L.XFree(children)
        return found

    def lit(self, w):
        g = self.geometry(w)
        if not g or not g[0] or not g[1]:
            return False
        image = self.lib.XGetImage(self.d, w, 0, 0, g[0], g[1], 0xFFFFFFFF, ZPIXMAP)
        if not image:
            return False  # not mapped yet
        # XImage: width, height, xoffset, format (ints), data (char*), byte_order,
        # bitmap_unit, bitmap_bit_order, bitmap_pad, depth, bytes_per_line, bits_per_pixel.
        ints = ctypes.cast(image, ctypes.POINTER(ctypes.c_int))
        data = ctypes.cast(image + 16, ctypes.POINTER(ctypes.c_void_p))[0]
        bytes_per_line = ints[10]
        bits = ints[11]
        raw = ctypes.string_at(data, bytes_per_line * g[1])
        self.lib.XDestroyImage(image)
        if bits != 32:
            return raw.strip(b"\0") != b""
        # The padding byte of a 24-bit pixel says nothing.
        return any(raw[c::4].strip(b"\0") for c in range(3))


def window_run(args, prefix, display, env, cwd=None):
    """exec to the first lit pixel of the window named `prefix...`, ms."""
    x = Pixels(display)
    pid, master, t0 = spawn(args, env, cwd)
    t1 = None
    end = time.monotonic() + 10
    try:
        while t1 is None and time.monotonic() < end:
            drain(master, 0)
            w = x.find_named(prefix)
            if w and x.lit(w):
                t1 = now_ns()
    finally:
        finish(pid, master)
        x.lib.XCloseDisplay(x.d)
    if t1 is None:
        raise RuntimeError("no lit window: " + " ".join(args))
    return (t1 - t0) / 1e6


def summary(values):
    s = sorted(values)
    return {"median_ms": round(statistics.median(s), 2), "min_ms": round(s[0], 2),
            "max_ms": round(s[-1], 2)}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", default="build/quordemo")
    ap.add_argument("--runs", type=int, default=15)
    ap.add_argument("--peer", default=shutil.which("dosbox") or "",
                    help="the peer for the window's first pixel (default: dosbox on PATH)")
    ap.add_argument("--json")
    a = ap.parse_args()
    program = os.path.abspath(a.program)
    xvfb, display = start_xvfb()
    home = tempfile.mkdtemp(prefix="quordemo-startup-")
    env = {"PATH": "/usr/bin:/bin", "DISPLAY": display, "TERM": "xterm-256color",
           "COLORTERM": "truecolor", "HOME": home}
    conf = os.path.join(home, "console.conf")
    with open(conf, "w") as f:
        f.write(DOSBOX_CONF)
    runs = {"version": [], "dialog": [], "window_text": [], "peer": []}
    try:
        # One of each to warm the caches, not counted.
        version_run(program, env)
        dialog_run(program, env)
        for _ in range(a.runs):
            time.sleep(QUIET_S)
            runs["version"].append(version_run(program, env))
            time.sleep(QUIET_S)
            runs["dialog"].append(dialog_run(program, env))
            time.sleep(QUIET_S)
            runs["window_text"].append(window_run(
                [program, "--window-text", "--size", "640x480"], b"Quorlax", display, env,
                os.path.dirname(program)))
            if a.peer:
                time.sleep(QUIET_S)
                runs["peer"].append(window_run([a.peer, "-conf", conf], b"DOSBox", display, env,
                                               home))
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(home, ignore_errors=True)
    r = {k: summary(v) for k, v in runs.items() if v}
    r["dialog_over_version"] = round(r["dialog"]["median_ms"] / r["version"]["median_ms"], 2)
    if runs["peer"]:
        r["window_text_over_peer"] = round(
            r["window_text"]["median_ms"] / r["peer"]["median_ms"], 2)
        r["peer_program"] = a.peer
    r["runs"] = a.runs
    r["load"] = os.getloadavg()[0]
    print(json.dumps(r, indent=1))
    if a.json:
        with open(a.json, "w") as f:
            json.dump(r, f, indent=1)


if __name__ == "__main__":
    main()
