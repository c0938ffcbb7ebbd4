"""A small driver of WebKitGTK (Safari's engine) through the W3C WebDriver
protocol: Debian's WebKitWebDriver (webkit2gtk-driver) on 127.0.0.1 driving
WebKitGTK's MiniBrowser on an X server of its own (desktop.Xvfb). The
protocol has no console, and MiniBrowser under automation does not write
it out, so the page is served with CONSOLE_RECORDER first in its head
(web_server.StaticServer's head_script): it keeps the page's errors, its
uncaught exceptions and the resources that failed to load."""

import base64
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

import desktop
import socket_driver

# What the driver waits for now: a test cut short by its own time limit says so.
waiting_for = "nothing yet"

MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
CONSOLE_RECORDER = """(function () {
  var seen = window.__pageErrors = [];
  var error = console.error;
  console.error = function () {
    seen.push(Array.prototype.map.call(arguments, String).join(' '));
    return error.apply(console, arguments);
  };
  window.addEventListener('error', function (event) {
    var target = event.target;
    seen.push(target && target !== window ? 'failed to load ' + (target.currentSrc || target.src || target.href)
                                          : String(event.message));
  }, true);
  window.addEventListener('unhandledrejection', function (event) { seen.push(String(event.reason)); });
})();"""

# The WebDriver key values of the keys the page takes.
KEYS = {"F1": "\ue031", "Escape": "\ue00c", "Enter": "\ue007", "Space": " "}


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class MiniBrowser:
    """One MiniBrowser window whose page is width x height CSS pixels.
    settings: more of MiniBrowser's WebKitSettings options."""

    name = "WebKitGTK"

    def __init__(self, width=640, height=480, env=None, settings=()):
        self.folder = tempfile.mkdtemp(prefix="ambrelune-webkit-")
        self.screen = desktop.Xvfb(max(1024, width + 64), max(768, height + 160))
        self.port = free_port()
        self.session = None
        self.output = open(os.path.join(self.folder, "driver.log"), "w+")
        self.cleared = 0       # errors of the current page already cleared
        env = self.screen.env(env)
        # Each WebKit process keeps its caches in a folder of its own.
        env["XDG_CACHE_HOME"] = env["XDG_DATA_HOME"] = env["HOME"] = self.folder
        self.env = env
        self.process = subprocess.Popen(["WebKitWebDriver", "--port=%d" % self.port, "--host=127.0.0.1"],
                                        env=env, stdout=self.output, stderr=subprocess.STDOUT)
        try:
            self._start(list(settings))
            self.resize(width, height)
        except Exception:
            self.close()
            raise

    def _request(self, method, path, body=None, timeout=60):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request("http://127.0.0.1:%d%s" % (self.port, path), data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as reply:
                answer = json.load(reply)
        except urllib.error.HTTPError as error:
            answer = json.load(error)
        value = answer.get("value")
        if isinstance(value, dict) and "error" in value:
            raise RuntimeError("WebDriver %s %s: %s: %s" % (method, path, value["error"], value.get("message")))
        return value

    def call(self, method, what, body=None, timeout=60):
        global waiting_for
        waiting_for = "WebKitWebDriver's answer to %s %s" % (method, what)
        return self._request(method, "/session/%s/%s" % (self.session, what), body, timeout)

    def _start(self, settings):
        global waiting_for
        waiting_for = "WebKitWebDriver's port"
        deadline = time.time() + 30
        while True:
            try:
                self._request("GET", "/status", timeout=5)
                break
            except (OSError, ValueError):
                if time.time() > deadline or self.process.poll() is not None:
                    raise RuntimeError("WebKitWebDriver did not start")
                time.sleep(0.1)
        waiting_for = "a MiniBrowser session"
        answer = self._request("POST", "/session", {"capabilities": {"alwaysMatch": {
            "browserName": "MiniBrowser",
            "webkitgtk:browserOptions": {
                "binary": MINIBROWSER,
                "args": ["--automation"] + settings}}}}, 120)
        self.session = answer["sessionId"]
        self.version = answer["capabilities"].get("browserVersion", "?")

    def resize(self, width, height):
        """The window grows or shrinks until its page is width x height."""
        for _ in range(5):
            inner = self.evaluate("[innerWidth, innerHeight, outerWidth, outerHeight]")
            if inner[:2] == [width, height]:
                return
            self.call("POST", "window/rect", {"width": inner[2] + width - inner[0],
                                              "height": inner[3] + height - inner[1]})
        raise RuntimeError("MiniBrowser's page would not take %dx%d: %r" % (width, height, inner))

    def evaluate(self, expression, timeout=60):
        """The value of a script expression, promises awaited, through JSON."""
        script = ("var done = arguments[arguments.length - 1];"
                  "Promise.resolve().then(function () { return (%s); }).then("
                  "function (v) { done({value: JSON.stringify(v === undefined ? null : v)}); },"
                  "function (e) { done({error: String(e)}); });" % expression)
        self.call("POST", "timeouts", {"script": int(timeout * 1000)})
        answer = self.call("POST", "execute/async", {"script": script, "args": []}, timeout + 10)
        if "error" in answer:
            raise RuntimeError("script failed: %s" % answer["error"])
        return json.loads(answer["value"])

    def wait_for(self, expression, timeout=60, interval=0.05):
        return socket_driver.wait_for(self, expression, timeout, interval)

    def pump(self, seconds):
        time.sleep(seconds)

    def open(self, url):
        self.cleared = 0
        self.call("POST", "url", {"url": url}, 120)

    def click(self, x, y):
        self.call("POST", "actions", {"actions": [{"type": "pointer", "id": "mouse",
                                                   "parameters": {"pointerType": "mouse"}, "actions": [
            {"type": "pointerMove", "x": int(x), "y": int(y), "origin": "viewport"},
            {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]}]})

    def press(self, key):
        value = KEYS[key]
        self.call("POST", "actions", {"actions": [{"type": "key", "id": "keyboard", "actions": [
            {"type": "keyDown", "value": value}, {"type": "keyUp", "value": value}]}]})

    def screenshot(self):
        """The page as PNG bytes."""
        return base64.b64decode(self.call("GET", "screenshot"))

    def errors(self):
        """The current page's errors (CONSOLE_RECORDER's), less those cleared."""
        return [("error", text) for text in self.evaluate("window.__pageErrors || []")[self.cleared:]]

    def clear_console(self):
        self.cleared = len(self.evaluate("window.__pageErrors || []"))

    def close(self):
        try:
            if self.session:
                try:
                    self._request("DELETE", "/session/" + self.session, timeout=20)
                except Exception:
                    pass
        finally:
            desktop.end_process(self.process)
            self.screen.close()
            self.output.close()
            shutil.rmtree(self.folder, ignore_errors=True)
