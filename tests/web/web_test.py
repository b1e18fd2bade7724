#!/usr/bin/env python3
"""The web page in a real headless chromium, against the native program.

    web_test.py --can-run                 exit 0, or print why not and exit 1
    web_test.py --site DIR --native DIR   run the tests (the built site, the
                                          native build directory)

The same code must give the same show: a scripted run in the page (the test
hook: the program's own --headless, --keys and --seed in the address) gives
the native headless run's frame log, retrace for retrace, and the card's PCM.
The page itself is checked as a person meets it: no console errors, the
dialog's first line on the canvas, typed keys reaching the dialog.
"""

import argparse
import base64
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

SITE = None
NATIVE = None
# A whole show: the dialog's answers for a Sound Blaster Pro, a key for the
# loading screen, Esc in the stars.
SHOW_KEYS = "y,y,2,$,2,2,0,enter,7,5,x,@2600:space,@4000:esc"
# The dialog's answers for each card, then the music for a few seconds.
CARD_KEYS = {
    "SoundBlasterPro": "y,y,2,$,2,2,0,enter,7,5,x,@400:ctrl-c",
    "GravisUltraSound": "y,y,3,$,2,2,0,enter,7,5,x,@400:ctrl-c",
}
PAGE_TIMEOUT = 60


def missing():
    if not shutil.which("emcc"):
        return "emcc is not installed (Debian package emscripten)"
    return browser.missing_tools()


def page_url(server, args=()):
    query = urllib.parse.urlencode([("arg", a) for a in args])
    return server.url + "index.html" + ("?" + query if query else "")


def run_native(args):
    """Runs the native program headless; answers its exit code."""
    done = subprocess.run([os.path.join(NATIVE, "quordemo"), "--headless"] + list(args),
                          cwd=NATIVE, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=120)
    return done.returncode


def errors(entries):
    return [e["message"] for e in entries if e.get("level") == "SEVERE"]


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = browser.SiteServer(SITE)
        cls.browser = browser.Browser(PAGE_TIMEOUT)
        cls.work = tempfile.mkdtemp(prefix="quordemo-web-test-")

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.close()
        shutil.rmtree(cls.work, ignore_errors=True)

    def scripted_run(self, args):
        """Runs the page's test hook to the end; answers its exit code."""
        b = self.browser
        b.console()
        b.open(page_url(self.server, ["--headless"] + list(args)))
        code = b.wait_for("window.quordemoExitCode !== undefined && "
                          "[window.quordemoExitCode]", PAGE_TIMEOUT, "the scripted show's end")[0]
        self.assertEqual(errors(b.console()), [])
        return code

    def page_file(self, path):
        data = self.browser.run("return Module.quor.readFile(arguments[0]);", path)
        self.assertIsNotNone(data, "the page wrote no " + path)
        return base64.b64decode(data)

    def test_scripted_show_gives_the_native_frame_log(self):
        args = ["--seed", "1", "--keys", SHOW_KEYS]
        code = self.scripted_run(args + ["--frame-log", "/frames.txt"])
        web = self.page_file("/frames.txt").decode()
        native_log = os.path.join(self.work, "frames.txt")
        self.assertEqual(run_native(args + ["--frame-log", native_log]), 0)
        with open(native_log) as f:
            native = f.read()
        self.assertEqual(code, 0)
        self.assertGreater(len(native.splitlines()), 4000)
        self.check_end_screen_stays(args)
        web_lines, native_lines = web.splitlines(), native.splitlines()
        for n, (w, m) in enumerate(zip(web_lines, native_lines)):
            self.assertEqual(w, m, "first difference at line %d" % (n + 1))
        self.assertEqual(len(web_lines), len(native_lines))

    def check_end_screen_stays(self, args):
        """The page keeps showing the end screen the native run left: each
        pixel as the renderer draws it with its blinking characters shown or
        hidden (the page blinks on its own clock), the cursor's row aside."""
        page = os.path.join(self.work, "end.bin")
        self.assertEqual(run_native(args + ["--dump-text", page]), 0)
        phases = []
        for retrace in (0, 16):
            picture = os.path.join(self.work, "end%d.rgba" % retrace)
            subprocess.run([os.path.join(NATIVE, "toolbin", "textshot"), page, picture,
                            str(retrace)], check=True, timeout=30)
            with open(picture, "rb") as f:
                phases.append(f.read())
        self.assertNotEqual(phases[0], phases[1], "the end screen has no blinking characters")
        self.browser.wait_for("Module.quor.picture.width === 720", PAGE_TIMEOUT, "the end screen")
        shown = base64.b64decode(self.browser.run(
            "const d = Module.quor.picture.getContext('2d').getImageData(0, 0, 720, 400).data;"
            "let s = ''; for (let i = 0; i < d.length; i++) s += String.fromCharCode(d[i]);"
            "return btoa(s);"))
        cursor_row = range(23 * 16 * 720 * 4, 24 * 16 * 720 * 4)
        wrong = [i for i in range(0, len(shown), 4) if i not in cursor_row and
                 shown[i:i + 4] != phases[0][i:i + 4] and shown[i:i + 4] != phases[1][i:i + 4]]
        self.assertEqual(len(wrong), 0, "%d pixels differ, the first at %s" %
                         (len(wrong), wrong and divmod(wrong[0] // 4, 720)[::-1]))

    def test_one_second_of_the_cards_pcm_is_the_native_players(self):
        for card, keys in CARD_KEYS.items():
            with self.subTest(card=card):
                args = ["--seed", "1", "--keys", keys]
                self.assertEqual(self.scripted_run(args + ["--record-audio", "/card.wav"]), 255)
                web = self.page_file("/card.wav")
                native_wav = os.path.join(self.work, card + ".wav")
                self.assertEqual(run_native(args + ["--record-audio", native_wav]), 255)
                with open(native_wav, "rb") as f:
                    native = f.read()
                # The header's format chunk names the card's format. The
                # native recording runs on the retrace clock from retrace 0
                # (silence until the card opens), the page's from the card's
                # opening; the music fades in from silence, so the third
                # second of the page's is looked for in the native one.
                self.assertEqual(web[8:36], native[8:36])
                byte_rate = int.from_bytes(native[28:32], "little")
                start = 44 + 2 * byte_rate
                second = web[start:start + byte_rate]
                self.assertEqual(len(second), byte_rate, "the page played under 3 s")
                self.assertGreater(len(set(second)), 16, "a second of near silence")
                self.assertNotEqual(native.find(second, 44), -1,
                                    "the page's third second is not in the native recording")

    def test_page_shows_the_dialog_and_takes_typed_keys(self):
        # The text renderer's picture of the dialog's first line, natively.
        page = os.path.join(self.work, "page.bin")
        picture = os.path.join(self.work, "page.rgba")
        self.assertEqual(run_native(["--keys", "ctrl-c", "--dump-text", page]), 255)
        subprocess.run([os.path.join(NATIVE, "toolbin", "textshot"), page, picture], check=True,
                       timeout=30)
        with open(picture, "rb") as f:
            first_line = f.read(720 * 16 * 4)

        b = self.browser
        b.console()
        b.open(page_url(self.server))
        self.assertEqual(b.run("return document.title;"), "Quorlax Promo - Vantor `96")
        # The picture the page scaled onto its canvas, read back.
        shown = b.wait_for(
            "Module.quor && Module.quor.picture.width === 720 && (function (want) {"
            "  const d = Module.quor.picture.getContext('2d').getImageData(0, 0, 720, 16).data;"
            "  let s = ''; for (let i = 0; i < d.length; i++) s += String.fromCharCode(d[i]);"
            "  return btoa(s) === want; })(arguments[0])", PAGE_TIMEOUT, "the dialog's first line",
            base64.b64encode(first_line).decode())
        self.assertTrue(shown)
        # On the canvas: a 4:3 box in the middle, black around it.
        box = b.run("""
            const c = document.getElementById('screen');
            const g = c.getContext('2d');
            const bw = Math.min(c.width, Math.floor(c.height * 4 / 3));
            const bh = Math.min(c.height, Math.floor(bw * 3 / 4));
            const bx = Math.floor((c.width - bw) / 2), by = Math.floor((c.height - bh) / 2);
            const lit = (x, y, w, h) => g.getImageData(x, y, w, h).data.some((v, i) => i % 4 != 3 && v);
            return [bw / bh, lit(bx, by, bw, Math.floor(bh / 25)),
                    bx > 0 ? lit(0, 0, bx, c.height) : by > 0 ? lit(0, 0, c.width, by) : false];""")
        self.assertAlmostEqual(box[0], 4 / 3, places=2)
        self.assertTrue(box[1], "the first text row of the canvas is black")
        self.assertFalse(box[2], "the letter-box border is not black")
        # Ctrl-C at the dialog's first question ends the program the
        # Ctrl-Break way, with the dialog left on the page.
        b.press(browser.CONTROL, "c")
        code = b.wait_for("window.quordemoExitCode !== undefined && [window.quordemoExitCode]",
                          PAGE_TIMEOUT, "the program to end on Ctrl-C")[0]
        self.assertEqual(code, 255)
        self.assertEqual(errors(b.console()), [])

    def test_the_cards_sound_goes_to_an_audio_worklet_at_the_cards_rate(self):
        # The dialog's answers on the page's own clock; the music starts with
        # the opening line.
        b = self.browser
        b.console()
        keys = "y,y,2,$,2,2,0,enter,7,5,x"
        b.open(page_url(self.server, ["--headless", "--realtime", "--keys", keys]))
        state = b.wait_for("Module.quor && (function (a) { return a && a.sent > 21739 && a; })"
                           "(Module.quor.audioState())", PAGE_TIMEOUT, "a second of sound")
        self.assertEqual(state["state"], "running")
        self.assertEqual(state["rate"], 21739)
        self.assertTrue(state["worklet"])
        b.press(browser.CONTROL, "c")
        b.wait_for("window.quordemoExitCode !== undefined", PAGE_TIMEOUT, "the end on Ctrl-C")
        self.assertEqual(errors(b.console()), [])

    def test_a_bad_option_in_the_address_is_told_on_the_page(self):
        b = self.browser
        b.console()
        b.open(page_url(self.server, ["--bogus"]))
        hint = b.wait_for("(function (t) { return t.startsWith('quordemo:') && t; })"
                          "(document.getElementById('hint').textContent)", PAGE_TIMEOUT,
                          "the program's line on the page")
        self.assertEqual(hint, "quordemo: unknown option --bogus (try --help)")
        self.assertEqual(errors(b.console()), [])

    def test_a_video_is_refused_on_the_page(self):
        # The page cannot run ffmpeg: one line, 2, and no file.
        b = self.browser
        b.console()
        b.open(page_url(self.server, ["--headless", "--keys", "n,x", "--record-video", "/v.mp4"]))
        code = b.wait_for("window.quordemoExitCode !== undefined && [window.quordemoExitCode]",
                          PAGE_TIMEOUT, "the refusal")[0]
        self.assertEqual(code, 2)
        self.assertEqual(b.run("return document.getElementById('hint').textContent;"),
                         "quordemo: cannot write /v.mp4: the web page cannot run ffmpeg")
        self.assertIsNone(b.run("return Module.quor.readFile('/v.mp4');"))

    def test_without_audio_worklets_a_script_processor_plays_the_card(self):
        # Browsers without audio worklets, and pages served over plain http
        # from another machine (worklets want a secure context).
        b = self.browser
        b.console()
        added = b.cdp("Page.addScriptToEvaluateOnNewDocument",
                      {"source": "delete window.AudioWorkletNode;"})
        try:
            keys = "y,y,2,$,2,2,0,enter,7,5,x"
            b.open(page_url(self.server, ["--headless", "--realtime", "--keys", keys]))
            state = b.wait_for("Module.quor && (function (a) { return a && a.sent > 21739 && a; })"
                               "(Module.quor.audioState())", PAGE_TIMEOUT, "a second of sound")
            self.assertEqual(state["state"], "running")
            self.assertFalse(state["worklet"])
            # Played as it comes: what waits is the lead of about a tenth of a
            # second (a few retraces' chunks), not the whole second.
            self.assertLess(state["waiting"], 20)
            b.press(browser.CONTROL, "c")
            b.wait_for("window.quordemoExitCode !== undefined", PAGE_TIMEOUT, "the end on Ctrl-C")
            self.assertEqual(errors(b.console()), [])
        finally:
            b.cdp("Page.removeScriptToEvaluateOnNewDocument", {"identifier": added["identifier"]})

    def test_typed_answers_start_the_show_on_the_pages_clock(self):
        b = self.browser
        b.console()
        b.open(page_url(self.server))
        b.wait_for("Module.quor && Module.quor.picture.width === 720", PAGE_TIMEOUT, "the dialog")
        # No sound card; any key: the show begins in mode 13h, in real time.
        b.press("n")
        b.press(browser.ENTER)
        b.wait_for("Module.quor.picture.width === 320", PAGE_TIMEOUT, "the show's first frame")
        b.press(browser.CONTROL, "c")
        code = b.wait_for("window.quordemoExitCode !== undefined && [window.quordemoExitCode]",
                          PAGE_TIMEOUT, "the program to end on Ctrl-C")[0]
        self.assertEqual(code, 255)
        self.assertEqual(errors(b.console()), [])


    def test_a_pause_fades_the_sound_out_and_in_with_nothing_lost(self):
        # The page's queue of the card's sound, as the speakers drain it a
        # block at a time, paused and resumed halfway: a steady tone that
        # jumped to silence or back would click.
        b = self.browser
        b.open(page_url(self.server))
        b.wait_for("Module.quor && typeof Module.quor.drain === 'function'", PAGE_TIMEOUT,
                   "the page")
        run = b.run("""
            const tone = new Float32Array(4000).fill(0.5);
            const q = { queue: [{ l: tone, r: tone }], offset: 0, level: 1, target: 1,
                        step: 1 / 400 };
            const out = [], offsets = [];
            function blocks(n) {
              for (let k = 0; k < n; k++) {
                const l = new Float32Array(128), r = new Float32Array(128);
                Module.quor.drain(q, l, r);
                out.push(...l);
                offsets.push(q.offset);
              }
            }
            blocks(4);
            q.target = 0;
            blocks(8);
            q.target = 1;
            blocks(8);
            return [out, offsets];""")
        out, offsets = run
        steps = [abs(b - a) for a, b in zip(out, out[1:])]
        self.assertLessEqual(max(steps), 0.5 / 400 + 1e-6, "the sound jumps")
        self.assertEqual(out[:512], [0.5] * 512)
        self.assertEqual(out[-128:], [0.5] * 128)
        # Faded out, the queue waits: what was not played is played after.
        silent = [i for i, v in enumerate(out) if v == 0]
        self.assertGreater(len(silent), 400)
        self.assertEqual(offsets[silent[0] // 128 + 1], offsets[silent[-1] // 128])
        self.assertEqual(offsets[-1], len(out) - len(silent) + 1)

    def test_the_help_is_shown_on_the_page(self):
        b = self.browser
        b.console()
        b.open(page_url(self.server, ["--help"]))
        shown = b.wait_for("(function (e) { return !e.hidden && e.textContent; })"
                           "(document.getElementById('text'))", PAGE_TIMEOUT, "the help")
        native = subprocess.run([os.path.join(NATIVE, "quordemo"), "--help"], cwd=NATIVE,
                                stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                timeout=30)
        self.assertEqual(native.returncode, 0)
        self.assertEqual(shown, native.stdout)
        self.assertEqual(errors(b.console()), [])

    def test_the_touch_buttons_are_for_touch_screens_only(self):
        b = self.browser
        b.open(page_url(self.server))
        b.wait_for("Module.quor && Module.quor.picture.width === 720", PAGE_TIMEOUT, "the dialog")
        self.assertEqual(b.run("return ['esc', 'ctrl-c', 'enter'].filter("
                               "id => document.getElementById(id).offsetParent !== null);"), [])
        b.press(browser.CONTROL, "c")
        b.wait_for("window.quordemoExitCode !== undefined", PAGE_TIMEOUT, "the end on Ctrl-C")

    def test_a_hidden_page_holds_the_scripted_show_and_its_frame_log(self):
        # On the virtual clock, whose retraces pass as fast as the program
        # draws them: a page opened hidden stands still; shown, it goes on,
        # and its frame log is the native one byte for byte.
        args = ["--seed", "1", "--keys", SHOW_KEYS]
        b = self.browser
        b.console()
        with b.hidden():
            b.open(page_url(self.server, ["--headless"] + args + ["--frame-log", "/frames.txt"]))
            self.assertTrue(b.run("return document.hidden;"))
            b.wait_for("Module.quor && Module.quor.isPaused()", PAGE_TIMEOUT, "the page")
            size = ("(function (f) { return f ? f.length : 0; })"
                    "(Module.quor.readFile('/frames.txt'))")
            time.sleep(0.3)
            held = b.run("return " + size + ";")
            time.sleep(1)
            self.assertEqual(b.run("return " + size + ";"), held)
            self.assertEqual(b.run("return window.quordemoExitCode;"), None)
        code = b.wait_for("window.quordemoExitCode !== undefined && [window.quordemoExitCode]",
                          PAGE_TIMEOUT, "the show's end")[0]
        self.assertEqual(code, 0)
        native_log = os.path.join(self.work, "held.txt")
        self.assertEqual(run_native(args + ["--frame-log", native_log]), 0)
        with open(native_log, "rb") as f:
            self.assertEqual(self.page_file("/frames.txt"), f.read())
        self.assertEqual(errors(b.console()), [])


class OfflineTest(unittest.TestCase):
    """A browser of its own: the service worker it keeps is for this test."""

    def test_a_page_seen_once_shows_the_dialog_offline(self):
        server = browser.SiteServer(SITE)
        b = browser.Browser(PAGE_TIMEOUT)
        try:
            b.open(page_url(server))
            b.wait_for("Module.quor && Module.quor.picture.width === 720", PAGE_TIMEOUT,
                       "the dialog online")
            # What the service worker keeps is the whole site, and under 1 MB.
            kept = b.run_async("""
                const done = arguments[arguments.length - 1];
                navigator.serviceWorker.ready
                  .then(() => caches.keys())
                  .then(names => caches.open(names[0]))
                  .then(cache => cache.keys())
                  .then(requests => done(requests.map(r => new URL(r.url).pathname)))
                  .catch(e => done(String(e)));""")
            site = sorted(os.listdir(SITE))
            self.assertEqual(sorted(p.lstrip("/") for p in kept if p != "/"),
                             [n for n in site if n != "service_worker.js"])
            self.assertLess(sum(os.path.getsize(os.path.join(SITE, n)) for n in site), 1000000)
            b.wait_for("navigator.serviceWorker.controller", PAGE_TIMEOUT, "the service worker")
            b.console()
            # No network: the page's requests fail by DevTools, and the
            # service worker's own, which that emulation does not reach,
            # find no server.
            url = page_url(server)
            server.close()
            server = None
            b.cdp("Network.enable")
            b.cdp("Network.emulateNetworkConditions", {"offline": True, "latency": 0,
                                                      "downloadThroughput": -1,
                                                      "uploadThroughput": -1})
            b.open(url)
            b.wait_for("Module.quor && Module.quor.picture.width === 720 && "
                       "Module.quor.firstPictureAt !== undefined", PAGE_TIMEOUT,
                       "the dialog offline")
            lit = b.run("const d = Module.quor.picture.getContext('2d').getImageData(0, 0, 720, 16)"
                        ".data; return d.some((v, i) => i % 4 != 3 && v);")
            self.assertTrue(lit, "the dialog's first line is black")
            self.assertEqual(errors(b.console()), [])
            # Offline indeed: what was never kept cannot be had.
            self.assertEqual(b.run_async(
                "const done = arguments[arguments.length - 1];"
                "fetch('never-kept.txt')"
                ".then(r => done('answered ' + r.status), e => done('none'));"),
                "none")
        finally:
            b.close()
            if server:
                server.close()


def main():
    global SITE, NATIVE
    parser = argparse.ArgumentParser()
    parser.add_argument("--can-run", action="store_true")
    parser.add_argument("--site")
    parser.add_argument("--native")
    options, rest = parser.parse_known_args()
    if options.can_run:
        reason = missing()
        if reason:
            print(reason)
            return 1
        return 0
    if not options.site or not options.native:
        parser.error("--site and --native are needed")
    SITE, NATIVE = os.path.abspath(options.site), os.path.abspath(options.native)
    for need in (os.path.join(SITE, "index.html"), os.path.join(NATIVE, "quordemo")):
        if not os.path.exists(need):
            print("web_test: %s: missing (build it first)" % need, file=sys.stderr)
            return 2
    # The phone's tests share this module's settings and helpers.
    sys.modules.setdefault("web_test", sys.modules[__name__])
    from phone_test import PhoneTest  # noqa: F401
    globals()["PhoneTest"] = PhoneTest
    program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
