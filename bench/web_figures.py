#!/usr/bin/env python3
"""Figures of the web page in a real headless chromium (a measurement, not a
test): what a visitor downloads, how soon the dialog's first line is on the
canvas, what the page costs in CPU during the stars, and how evenly the
program sees the 70 Hz retraces on the page's clock.

    bench/web_figures.py [--site build-web]        (after `make web`)

The show runs in real time with a key script (--headless --realtime: the
script's keys, the page's clock, the page's own audio), so one run takes
about a minute.
"""

import argparse
import gzip
import os
import statistics
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import browser  # noqa: E402

# A Sound Blaster Pro, the loading screen's key at 2600, Esc at 4000: the
# stars run from retrace 2983 to 4000.
KEYS = "y,y,2,$,2,2,0,enter,7,5,x,@2600:space,@4000:esc"
STARS = (3100, 3900)
PERIOD_US = 1e6 * 800 * 449 / 25175000
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def download(site):
    rows = []
    for name in sorted(os.listdir(site)):
        path = os.path.join(site, name)
        with open(path, "rb") as f:
            data = f.read()
        rows.append((name, len(data), len(gzip.compress(data, 9))))
    return rows


def cpu_seconds(pids):
    total = 0
    for pid in pids:
        try:
            with open("/proc/%d/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total / CLOCK_TICKS


def main_thread_seconds(b):
    """Busy time of the page's main thread: all tasks, and scripts (the show
    in wasm and the page's script) among them."""
    metrics = {m["name"]: m["value"] for m in b.cdp("Performance.getMetrics")["metrics"]}
    return metrics["TaskDuration"], metrics["ScriptDuration"]


def retrace_now(b):
    return b.run("const r = Module.quor.retraces; return r.length ? r[r.length - 1][0] : 0;")


def wait_retrace(b, n, timeout):
    deadline = time.monotonic() + timeout
    while retrace_now(b) < n:
        if time.monotonic() > deadline:
            raise browser.WebDriverError("retrace %d not reached" % n)
        time.sleep(0.1)


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", default="build-web")
    options = parser.parse_args()
    reason = browser.missing_tools()
    if reason:
        print("web figures skipped: " + reason)
        return 0
    site = os.path.abspath(options.site)

    rows = download(site)
    print("download of the page:")
    for name, size, packed in rows:
        print("  %-16s %9d bytes  (%d gzip -9)" % (name, size, packed))
    print("  %-16s %9d bytes  (%d gzip -9)  aim: under 2 MB" %
          ("all", sum(r[1] for r in rows), sum(r[2] for r in rows)))

    server = browser.SiteServer(site)
    b = browser.Browser(120)
    try:
        b.cdp("Performance.enable")
        # Load to the first dialog line on the canvas, as a visitor opens it.
        b.open(server.url + "index.html")
        first = b.wait_for("Module.quor && Module.quor.firstPictureAt", 30, "the first picture")
        timing = b.run("const t = performance.getEntriesByType('navigation')[0];"
                       "return [t.responseEnd, t.loadEventEnd];")
        print("first dialog line on the canvas: %.0f ms after navigation "
              "(page loaded at %.0f ms)" % (first, timing[1]))

        args = ["--headless", "--realtime", "--seed", "1", "--keys", KEYS]
        b.open(server.url + "index.html?" + urllib.parse.urlencode([("arg", a) for a in args]))
        wait_retrace(b, STARS[0], 90)
        pids = b.processes()
        cpu0, (task0, script0), wall0 = cpu_seconds(pids), main_thread_seconds(b), time.monotonic()
        n0 = retrace_now(b)
        wait_retrace(b, STARS[1], 60)
        cpu1, (task1, script1), wall1 = cpu_seconds(pids), main_thread_seconds(b), time.monotonic()
        n1 = retrace_now(b)
        wall = wall1 - wall0
        print("stars, retraces %d..%d (%.1f s): the page's main thread busy %.1f %% (scripts "
              "%.1f %%, the rest drawing the canvas, in software with --disable-gpu), the whole "
              "browser %.1f %% of one core" %
              (n0, n1, wall, 100 * (task1 - task0) / wall, 100 * (script1 - script0) / wall,
               100 * (cpu1 - cpu0) / wall))

        seen = [tuple(r) for r in b.run("return Module.quor.retraces;")
                if STARS[0] <= r[0] <= STARS[1]]
        periods = [(t1 - t0) / (m - n) for (n, t0), (m, t1) in zip(seen, seen[1:]) if m > n]
        late = [t - n * PERIOD_US for n, t in seen]
        skipped = sum(m - n - 1 for (n, _), (m, _) in zip(seen, seen[1:]))
        print("retraces seen by the program in the stars: %d, mean period %.1f us (the VGA's "
              "%.1f us), lateness mean %.0f us, p99 %.0f us, max %.0f us; %d shown late as a "
              "batch" % (len(seen), statistics.mean(periods), PERIOD_US, statistics.mean(late),
                         percentile(late, 99), max(late), skipped))
    finally:
        b.close()
        server.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
