"""A headless chromium driven over WebDriver, and a static file server.

Only python3's standard library: chromedriver speaks WebDriver as JSON over
HTTP on 127.0.0.1, and http.server serves the site.
"""

import contextlib
import functools
import http.server
import json
import os
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import urllib.error
import urllib.request

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
# WebDriver's code points for keys that type nothing.
CONTROL = "\ue009"
ENTER = "\ue007"
ESCAPE = "\ue00c"
# A phone's browser as it names itself.
PHONE_USER_AGENT = ("Mozilla/5.0 (Linux; Android 13; Pixel 7) AppleWebKit/537.36 "
                    "(KHTML, like Gecko) Chrome/120.0.0.0 Mobile Safari/537.36")


def missing_tools():
    """Names what the browser tests need and this machine lacks, or None."""
    for path in (CHROMIUM, CHROMEDRIVER):
        if not os.access(path, os.X_OK):
            return path + " is not installed"
    return None


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript"})

    def log_message(self, *args):
        pass


class SiteServer:
    """Serves a directory on 127.0.0.1 from a thread of this process."""

    def __init__(self, root):
        handler = functools.partial(_QuietHandler, directory=root)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class WebDriverError(Exception):
    pass


class Browser:
    """One chromium session; every call is bounded by `timeout` seconds."""

    def __init__(self, timeout=60, phone=False):
        """With `phone`, a phone as chromium emulates one: a 390x844 screen
        at three device pixels a CSS pixel, touch, a mobile user agent."""
        self.timeout = timeout
        self.profile = tempfile.mkdtemp(prefix="quordemo-chromium-")
        self.port = free_port()
        self.log = open(os.path.join(self.profile, "chromedriver.log"), "w")
        self.driver = subprocess.Popen([CHROMEDRIVER, "--port=%d" % self.port],
                                       stdout=self.log, stderr=subprocess.STDOUT,
                                       stdin=subprocess.DEVNULL)
        self.base = "http://127.0.0.1:%d" % self.port
        self.session = None
        try:
            self._wait_for_driver()
            args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                    "--disable-background-networking", "--disable-component-update",
                    "--disable-sync", "--user-data-dir=" + os.path.join(self.profile, "user"),
                    "--window-size=1024,800"]
            # A phone keeps the browsers' autoplay rule: sound waits for a
            # touch or a key.
            if not phone:
                args.append("--autoplay-policy=no-user-gesture-required")
            if os.geteuid() == 0:
                args.append("--no-sandbox")
            options = {"binary": CHROMIUM, "args": args}
            if phone:
                options["mobileEmulation"] = {
                    "deviceMetrics": {"width": 390, "height": 844, "pixelRatio": 3,
                                      "touch": True, "mobile": True},
                    "userAgent": PHONE_USER_AGENT}
            caps = {"capabilities": {"alwaysMatch": {
                "browserName": "chrome",
                "goog:chromeOptions": options,
                "goog:loggingPrefs": {"browser": "ALL"},
            }}}
            self.session = self._call("POST", "/session", caps)["sessionId"]
            self._call("POST", self._s("/timeouts"), {"script": timeout * 1000,
                                                      "pageLoad": timeout * 1000})
        except Exception:
            self.close()
            raise

    def _wait_for_driver(self):
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if self.driver.poll() is not None:
                raise WebDriverError("chromedriver ended at start (see %s)" % self.log.name)
            try:
                urllib.request.urlopen(self.base + "/status", timeout=2).read()
                return
            except (urllib.error.URLError, ConnectionError, OSError):
                time.sleep(0.1)
        raise WebDriverError("chromedriver did not answer within 20 s")

    def _s(self, path):
        return "/session/%s%s" % (self.session, path)

    def _call(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=self.timeout + 10) as r:
                answer = json.loads(r.read() or b"{}")
        except urllib.error.HTTPError as e:
            answer = json.loads(e.read() or b"{}")
            value = answer.get("value", {})
            raise WebDriverError("%s %s: %s" % (method, path, value.get("message", value)))
        return answer.get("value")

    def open(self, url):
        self._call("POST", self._s("/url"), {"url": url})

    def run(self, script, *args):
        """Runs `script` as a function body in the page and answers its value."""
        return self._call("POST", self._s("/execute/sync"), {"script": script, "args": list(args)})

    def run_async(self, script, *args):
        """As run(), with the page's answer given to arguments[arguments.length - 1]."""
        return self._call("POST", self._s("/execute/async"),
                          {"script": script, "args": list(args)})

    def wait_for(self, expression, timeout, what, *args):
        """Polls a JavaScript expression (which sees `args` as arguments[i])
        until it is truthy; answers its value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.run("return " + expression + ";", *args)
            if value:
                return value
            if time.monotonic() > deadline:
                raise WebDriverError("timed out after %g s waiting for %s" % (timeout, what))
            time.sleep(0.05)

    def press(self, *keys):
        """Real key events: the keys go down in order and up in reverse (a
        chord such as CONTROL, "c"); WebDriver's names for special keys."""
        actions = [{"type": "keyDown", "value": k} for k in keys]
        actions += [{"type": "keyUp", "value": k} for k in reversed(keys)]
        self._call("POST", self._s("/actions"),
                   {"actions": [{"type": "key", "id": "keyboard", "actions": actions}]})
        self._call("DELETE", self._s("/actions"))

    def cdp(self, command, params=None):
        """A DevTools protocol command to the page, through chromedriver."""
        return self._call("POST", self._s("/goog/cdp/execute"),
                          {"cmd": command, "params": params or {}})

    @contextlib.contextmanager
    def hidden(self):
        """The page hidden for the block (its window minimized: the page's
        visibility is "hidden" and the browser throttles it as it does a
        hidden tab), shown again after it."""
        window = self.cdp("Browser.getWindowForTarget")["windowId"]
        self.cdp("Browser.setWindowBounds", {"windowId": window,
                                             "bounds": {"windowState": "minimized"}})
        try:
            yield
        finally:
            self.cdp("Browser.setWindowBounds", {"windowId": window,
                                                 "bounds": {"windowState": "normal"}})

    def processes(self):
        """The process ids of the browser: chromedriver's descendants."""
        children = {}
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            children.setdefault(int(fields[1]), []).append(int(entry))
        found, todo = [], [self.driver.pid]
        while todo:
            pid = todo.pop()
            for child in children.get(pid, []):
                found.append(child)
                todo.append(child)
        return found

    def console(self):
        """The console entries since the last call: dicts with level and message."""
        return self._call("POST", self._s("/se/log"), {"type": "browser"}) or []

    def close(self):
        if self.session:
            try:
                self._call("DELETE", self._s(""))
            except (WebDriverError, OSError):
                pass
            self.session = None
        if self.driver.poll() is None:
            self.driver.terminate()
            try:
                self.driver.wait(10)
            except subprocess.TimeoutExpired:
                self.driver.kill()
                self.driver.wait()
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)
