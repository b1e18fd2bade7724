"""The web page on a phone, by touch alone: chromium's phone emulation (a
390x844 screen, touch, a mobile user agent), taps as the DevTools protocol's
touch events, the phone keyboard's typing as its text insertion (after the
key code 229 an Android keyboard sends). Run by web_test.py."""

import base64
import os
import time
import unittest

import browser
import web_test

# The retraces from the dialog's last key until the loading screen takes a
# key (its table complete), in the native headless run.
LOADING_KEY_AFTER = 2045
# The tap's keystroke: F1, a key that only a wait for any key takes.
TAP = (0, 0x3B)


def script_key(ascii, scan, is_break):
    """A keystroke the page reports as the key script's name for it."""
    if is_break:
        return "ctrl-c"
    if (ascii, scan) == TAP:
        return "f1"
    names = {13: "enter", 8: "backspace", 27: "esc", 32: "space", 44: "comma"}
    if ascii in names:
        return names[ascii]
    assert 32 < ascii < 127, "no script name for %r" % ((ascii, scan),)
    return chr(ascii)


def key_script(taken):
    """The keys the person gave, each at the retrace the program first saw it."""
    return ",".join("@%d:%s" % (n, script_key(a, s, b)) for n, a, s, b in taken)


class PhoneTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = browser.SiteServer(web_test.SITE)
        cls.browser = browser.Browser(web_test.PAGE_TIMEOUT, phone=True)
        cls.work = web_test.tempfile.mkdtemp(prefix="quordemo-phone-test-")

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.close()
        web_test.shutil.rmtree(cls.work, ignore_errors=True)

    # ---- A person's fingers.
    def tap_at(self, x, y):
        b = self.browser
        b.cdp("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        b.cdp("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def rect(self, element_id):
        return self.browser.run("const r = document.getElementById(arguments[0])"
                                ".getBoundingClientRect();"
                                "return [r.left, r.top, r.right, r.bottom];", element_id)

    def tap(self, element_id="stage"):
        """A tap in the middle of an element; for the picture, waits until the
        tap has become a key (a tap waits to see whether a second follows)."""
        left, top, right, bottom = self.rect(element_id)
        before = self.keys_taken_count()
        self.tap_at((left + right) / 2, (top + bottom) / 2)
        if element_id == "stage":
            time.sleep(0.35)
        return before

    def type(self, text):
        """The phone keyboard: each key a keydown of code 229, then its text;
        "\\b" deletes the character before the caret, as the keyboard's
        Backspace does."""
        b = self.browser
        for c in text:
            b.cdp("Input.dispatchKeyEvent", {"type": "rawKeyDown", "windowsVirtualKeyCode": 229,
                                             "key": "Unidentified"})
            if c == "\b":
                b.run("document.execCommand('delete');")
            else:
                b.cdp("Input.insertText", {"text": c})
            b.cdp("Input.dispatchKeyEvent", {"type": "keyUp", "windowsVirtualKeyCode": 229,
                                             "key": "Unidentified"})

    def keys_taken_count(self):
        return self.browser.run("return Module.quor.keysTaken.length;")

    def wait_keys_taken(self, count, what):
        return self.browser.wait_for("Module.quor.keysTaken.length >= arguments[0] && "
                                     "Module.quor.keysTaken", web_test.PAGE_TIMEOUT, what, count)

    def retrace(self):
        return self.browser.run("const r = Module.quor.retraces; "
                                "return r.length ? r[r.length - 1][0] : 0;")

    def keyboard_up(self):
        return self.browser.run("return document.activeElement === "
                                "document.getElementById('typing');")

    def shown(self, element_id):
        return self.browser.run("const e = document.getElementById(arguments[0]);"
                                "return e.offsetParent !== null && "
                                "getComputedStyle(e).visibility === 'visible';", element_id)

    def open_dialog(self, args=()):
        b = self.browser
        b.console()
        b.open(web_test.page_url(self.server, args))
        b.wait_for("Module.quor && Module.quor.picture.width === 720", web_test.PAGE_TIMEOUT,
                   "the dialog")

    def wait_end(self):
        return self.browser.wait_for("window.quordemoExitCode !== undefined && "
                                     "[window.quordemoExitCode]", web_test.PAGE_TIMEOUT,
                                     "the program's end")[0]

    def test_the_whole_show_by_touch_alone(self):
        b = self.browser
        self.open_dialog()
        self.assertTrue(self.shown("enter"), "no Enter button while the keyboard is down")
        # A tap brings up the keyboard; at a question it is no answer.
        self.tap()
        self.assertTrue(self.keyboard_up())
        self.assertFalse(self.shown("enter"), "an Enter button beside the keyboard's own")
        self.type("n")
        self.wait_keys_taken(2, "the answer")
        # The advice waits for any key: a tap.
        self.tap()
        b.wait_for("Module.quor.picture.width === 320", web_test.PAGE_TIMEOUT, "the show")
        any_key = self.wait_keys_taken(3, "the tap for the key")[2][0]
        b.wait_for("document.activeElement !== document.getElementById('typing')", 5,
                   "the keyboard put away for the show")
        self.assertTrue(self.shown("enter"))
        # The loading screen takes a key once its table is complete: taps
        # until the stars show (a loading screen's picture is mostly lit,
        # the stars' mostly black).
        b.wait_for("Module.quor.retraces.length && Module.quor.retraces"
                   "[Module.quor.retraces.length - 1][0] >= arguments[0]",
                   LOADING_KEY_AFTER / 70 + web_test.PAGE_TIMEOUT, "the loading screen's end",
                   any_key + LOADING_KEY_AFTER)
        lit = ("(function () { const d = Module.quor.picture.getContext('2d')"
               ".getImageData(0, 0, 320, 200).data; let n = 0;"
               "for (let i = 0; i < d.length; i += 4) if (d[i] || d[i + 1] || d[i + 2]) n++;"
               "return n; })()")
        deadline = time.monotonic() + 20
        while not 0 < b.run("return " + lit + ";") < 3000:
            self.assertLess(time.monotonic(), deadline, "no stars after the taps")
            self.tap()
            time.sleep(0.2)
        self.tap("esc")
        self.assertEqual(self.wait_end(), 0)
        web_test.PageTest.check_end_screen_stays(
            self, ["--keys", "n,x,@%d:space,+600:esc" % (LOADING_KEY_AFTER + 50)])
        self.assertEqual(web_test.errors(b.console()), [])

    def test_a_sound_blaster_answered_by_touch_gives_the_native_frame_log(self):
        b = self.browser
        self.open_dialog(["--seed", "1", "--frame-log", "/frames.txt"])
        self.tap()
        # A typo mended with the keyboard's Backspace; Enter as a line break.
        self.type("y")
        self.type("y")
        self.type("1")
        self.type("$229\b0\n")
        self.type("7")
        self.wait_keys_taken(12, "the answers")
        self.tap()
        b.wait_for("Module.quor.picture.width === 320", web_test.PAGE_TIMEOUT, "the show")
        # The music plays: the taps and typing allowed the sound.
        state = b.wait_for("(function (a) { return a && a.sent > 21739 && a; })"
                           "(Module.quor.audioState())", web_test.PAGE_TIMEOUT, "a second of sound")
        self.assertEqual(state["state"], "running")
        self.check_a_hidden_page_pauses()
        self.tap("ctrl-c")
        self.assertEqual(self.wait_end(), 255)
        self.assertEqual(web_test.errors(b.console()), [])

        taken = b.run("return Module.quor.keysTaken;")
        script = key_script(taken)
        self.assertEqual([script_key(a, s, k) for _, a, s, k in taken],
                         ["f1", "y", "y", "1", "$", "2", "2", "9", "backspace", "0", "enter", "7",
                          "f1", "ctrl-c"])
        web = base64.b64decode(b.run("return Module.quor.readFile('/frames.txt');")).decode()
        native_log = os.path.join(self.work, "sb.txt")
        self.assertEqual(web_test.run_native(["--seed", "1", "--keys", script,
                                              "--frame-log", native_log]), 255)
        with open(native_log) as f:
            native = f.read()
        # The dialog line for line, up to the retrace of its last key: the
        # same text at the same retraces. Then the fade and the switch to the
        # show: the same pictures in the same order (each step of the fade
        # waits for a retrace, so a page woken late by its machine takes
        # each later one a retrace later; the virtual clock never is).
        last_key = taken[-2][0]
        web_lines = [line.split()[:4] for line in web.splitlines()]
        native_lines = [line.split()[:4] for line in native.splitlines()]
        self.assertGreater(len({n for n, *_ in taken}), 5, "the keys at a few retraces only")
        self.assertEqual(web_lines[last_key - 1][0], str(last_key))
        for n in range(last_key):
            self.assertEqual(web_lines[n], native_lines[n], "first difference at line %d" % (n + 1))

        def fade(lines):
            states = []
            for line in lines[last_key:]:
                if not states or states[-1] != line[1:]:
                    states.append(line[1:])
                if line[1] == "13":
                    return states
            self.fail("no switch to the show")
        self.assertEqual(fade(web_lines), fade(native_lines))

    def check_a_hidden_page_pauses(self):
        """In the show with its music: hidden, the machine stands still and
        its sound stops; shown, both go on without a burst of retraces to
        catch up or of sound to fill."""
        b = self.browser
        with b.hidden():
            self.assertTrue(b.run("return document.hidden;"))
            time.sleep(0.3)
            held = self.retrace()
            b.wait_for("Module.quor.audioState().state === 'suspended'", 5, "the sound stopped")
            time.sleep(1.0)
            self.assertEqual(self.retrace(), held, "the machine's clock ran while hidden")
        b.wait_for("Module.quor.retraces[Module.quor.retraces.length - 1][0] > arguments[0] + 70",
                   web_test.PAGE_TIMEOUT, "a second of the show after the pause", held)
        # The page is shown only the newest of retraces that passed at once:
        # from the pause on it saw them one by one, as before it (a clock
        # that ran on while hidden would jump by the hidden time).
        seen = [held] + b.run("return Module.quor.retraces.filter(r => r[0] > arguments[0])"
                              ".map(r => r[0]);", held)
        # (Hidden for over a second, that is some 90 retraces; a busy machine
        # may keep the page from a few.)
        jump = max(b - a for a, b in zip(seen, seen[1:]))
        self.assertLess(jump, 35, "%d retraces at once after the pause" % jump)
        state = b.run("return Module.quor.audioState();")
        self.assertEqual(state["state"], "running")
        # The speakers are given what they play and the lead, not the time
        # spent hidden.
        self.assertLess(state["sent"] - state["played"], state["rate"] * 0.3)

    def test_the_layout_on_a_phone(self):
        b = self.browser
        self.open_dialog()
        box = ("(function () { const c = document.getElementById('screen');"
               "const r = c.getBoundingClientRect();"
               "const w = Math.min(r.width, r.height * 4 / 3), h = Math.min(r.height, w * 3 / 4);"
               "return [r.left + (r.width - w) / 2, r.top + (r.height - h) / 2, w, h]; })()")
        buttons = ("Array.from(document.querySelectorAll('#buttons > *')).map(e => {"
                   "const r = e.getBoundingClientRect();"
                   "return [e.tagName, e.textContent, r.left, r.top, r.right, r.bottom]; })")
        # Upright: the picture across the width at 4:3, nothing to scroll
        # sideways, the buttons under it.
        x, y, w, h = b.run("return " + box + ";")
        width, height, scroll = b.run("return [innerWidth, innerHeight, "
                                      "document.scrollingElement.scrollWidth];")
        self.assertEqual((width, height), (390, 844))
        self.assertAlmostEqual(w, width, delta=1)
        self.assertAlmostEqual(w / h, 4 / 3, places=2)
        self.assertLessEqual(scroll, width)
        found = b.run("return " + buttons + ";")
        self.assertEqual([(t, name) for t, name, *_ in found],
                         [("BUTTON", "Esc"), ("BUTTON", "Ctrl-C"), ("BUTTON", "Enter")])
        for _, name, left, top, right, bottom in found:
            self.assertGreaterEqual(bottom - top, 44, name)
            self.assertGreaterEqual(top, y + h, name + " is not under the picture")
            self.assertLessEqual(bottom, height, name)
        # On its side: the picture fills the height, the buttons beside it.
        b.cdp("Emulation.setDeviceMetricsOverride", {
            "width": 844, "height": 390, "deviceScaleFactor": 3, "mobile": True,
            "screenOrientation": {"type": "landscapePrimary", "angle": 90}})
        try:
            b.wait_for("innerWidth === 844", 5, "the turn")
            x, y, w, h = b.run("return " + box + ";")
            self.assertAlmostEqual(h, 390, delta=1)
            self.assertAlmostEqual(w / h, 4 / 3, places=2)
            for _, name, left, top, right, bottom in b.run("return " + buttons + ";"):
                self.assertGreaterEqual(bottom - top, 44, name)
                self.assertGreaterEqual(left, x + w, name + " is over the picture")
                self.assertLessEqual(right, 844, name)
                self.assertGreaterEqual(top, 0, name)
                self.assertLessEqual(bottom, 390, name)
        finally:
            b.cdp("Emulation.setDeviceMetricsOverride", {
                "width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True,
                "screenOrientation": {"type": "portraitPrimary", "angle": 0}})
        b.wait_for("innerWidth === 390", 5, "the turn back")
        # A double tap: full screen with the buttons, and no key.
        left, top, right, bottom = self.rect("stage")
        before = self.keys_taken_count()
        self.tap_at((left + right) / 2, (top + bottom) / 2)
        time.sleep(0.1)
        self.tap_at((left + right) / 2, (top + bottom) / 2)
        b.wait_for("document.fullscreenElement", 5, "full screen")
        self.assertTrue(b.run("return document.fullscreenElement.contains("
                              "document.getElementById('esc'));"))
        for _, name, left, top, right, bottom in b.run("return " + buttons + ";"):
            self.assertGreaterEqual(bottom - top, 44, name)
            self.assertLessEqual(bottom, b.run("return innerHeight;"), name)
        time.sleep(0.4)
        self.assertEqual(self.keys_taken_count(), before, "a double tap gave a key")
        b.run("document.exitFullscreen();")
        self.assertEqual(web_test.errors(b.console()), [])

    def test_the_first_tap_starts_the_sound(self):
        # A card opened before any touch (the test hook answers the dialog)
        # waits, as the browsers' autoplay rule wants, until the first tap.
        b = self.browser
        b.console()
        b.open(web_test.page_url(self.server, ["--headless", "--realtime", "--keys",
                                               "y,y,2,$,2,2,0,enter,7,5,x"]))
        b.wait_for("Module.quor && Module.quor.audioState()", web_test.PAGE_TIMEOUT, "the card")
        time.sleep(0.5)
        state = b.run("return Module.quor.audioState();")
        self.assertEqual((state["state"], state["sent"]), ("suspended", 0))
        self.tap()
        b.wait_for("Module.quor.audioState().sent > 0", 10, "the sound after the tap")
        self.assertEqual(b.run("return Module.quor.audioState().state;"), "running")
        self.tap("ctrl-c")
        self.assertEqual(self.wait_end(), 255)
        self.assertEqual(web_test.errors(b.console()), [])
