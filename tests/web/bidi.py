"""A small driver of Firefox (Debian's firefox-esr) through its built-in
remote agent, WebDriver BiDi over a websocket, without geckodriver: a fresh
profile, the page's console kept, script evaluated, screenshots taken.

Firefox acts on fullscreen requests only in a window that has the X input
focus, and the remote agent's own clicks and keys are synthetic: they leave
the window unfocused. So the browser runs on an X server of its own
(desktop.Xvfb, never headless) and the clicks and keys are real ones, sent
through XTEST with xdotool. Headless (no display at all) is for the page
without WebGL, which such a Firefox offers none of."""

import base64
import json
import os
import shutil
import subprocess
import tempfile
import time

import websocket

import desktop
import socket_driver


def _is_event(message):
    return message.get("type") == "event"


def _error_of(message):
    if message.get("type") == "error":
        return "%s: %s" % (message.get("error"), message.get("message"))
    return None


# What the driver waits for now: a test cut short by its own time limit says so.
waiting_for = "nothing yet"

# A fresh profile that talks to nothing but 127.0.0.1 and asks nothing.
PREFERENCES = {
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.startup.page": 0,
    "browser.aboutwelcome.enabled": False,
    "browser.newtabpage.enabled": False,
    "startup.homepage_welcome_url": "about:blank",
    "datareporting.policy.dataSubmissionEnabled": False,
    "datareporting.healthreport.uploadEnabled": False,
    "toolkit.telemetry.enabled": False,
    "toolkit.telemetry.server": "",
    "app.update.disabledForTesting": True,
    "app.normandy.enabled": False,
    "extensions.update.enabled": False,
    "extensions.getAddons.cache.enabled": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "network.dns.disablePrefetch": True,
    "network.prefetch-next": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "browser.safebrowsing.downloads.enabled": False,
    "browser.safebrowsing.update.enabled": False,
    "services.settings.server": "http://127.0.0.1:9/",
    "browser.region.network.url": "",
    "browser.search.geoSpecificDefaults": False,
    "browser.tabs.warnOnClose": False,
    "browser.sessionstore.resume_from_crash": False,
    "toolkit.startup.max_resumed_crashes": -1,
    # Fullscreen at once, without the animation and the notice's delay.
    "full-screen-api.transition-duration.enter": "0 0",
    "full-screen-api.transition-duration.leave": "0 0",
    "full-screen-api.warning.delay": 0,
    "full-screen-api.warning.timeout": 0,
}

KEYS = {"F1": "F1", "Escape": "Escape", "Enter": "Return", "Space": "space"}


class Firefox:
    """One firefox-esr with one tab. viewport: the page's size in CSS
    pixels; headless: no display at all; preferences: more of them."""

    name = "Firefox"

    def __init__(self, width=640, height=480, headless=False, preferences=None, env=None):
        self.profile = tempfile.mkdtemp(prefix="ambrelune-firefox-")
        self.screen = None
        self.process = None
        self.socket = None
        self.next_id = 0
        self.console = []      # (level, text) of console calls and uncaught exceptions
        self.headless = headless
        prefs = dict(PREFERENCES, **(preferences or {}))
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for key, value in prefs.items():
                f.write("user_pref(%s, %s);\n" % (json.dumps(key), json.dumps(value)))
        env = dict(os.environ if env is None else env)
        if headless:
            env.pop("DISPLAY", None)
            env.pop("WAYLAND_DISPLAY", None)
        else:
            # Room for the window and its fullscreen; the page is sized below.
            self.screen = desktop.Xvfb(max(1024, width + 64), max(768, height + 160))
            env = self.screen.env(env)
        env["MOZ_CRASHREPORTER_DISABLE"] = "1"
        self.env = env
        arguments = ["firefox-esr", "--no-remote", "--profile", self.profile, "--remote-debugging-port=0",
                     "--remote-allow-hosts", "127.0.0.1"]
        if headless:
            arguments.append("--headless")
        self.log = open(os.path.join(self.profile, "firefox.log"), "w")
        try:
            self.process = subprocess.Popen(arguments + ["about:blank"], env=env, stdout=self.log,
                                            stderr=subprocess.STDOUT)
            self._connect()
            self.version = self.session["capabilities"]["browserVersion"]
            self.context = self.call("browsingContext.getTree", {})["contexts"][0]["context"]
            self.call("session.subscribe", {"events": ["log.entryAdded"]})
            self.resize(width, height)
        except Exception:
            self.close()
            raise

    def _connect(self):
        global waiting_for
        waiting_for = "Firefox's WebDriver BiDi port"
        port_file = os.path.join(self.profile, "WebDriverBiDiServer.json")
        deadline = socket_driver.wait_for_port_file(self.process, port_file, 60,
                                                    "Firefox did not open its remote agent")
        while True:
            try:
                info = json.load(open(port_file))  # written in one go, but not atomically
                break
            except ValueError:
                if time.time() > deadline:
                    raise RuntimeError("Firefox wrote no port into %s" % port_file)
                time.sleep(0.05)
        self.socket = websocket.create_connection("ws://127.0.0.1:%d/session" % info["ws_port"], timeout=60,
                                                  suppress_origin=True)
        self.session = self.call("session.new", {"capabilities": {}})

    def _note(self, message):
        if message.get("method") == "log.entryAdded":
            entry = message["params"]
            self.console.append((entry.get("level"), entry.get("text") or ""))

    def call(self, method, params, timeout=60):
        global waiting_for
        waiting_for = "Firefox's answer to " + (params.get("expression") if method == "script.evaluate" else method)
        return socket_driver.call(self, "Firefox", method, params, timeout, _error_of, _is_event)

    def pump(self, seconds):
        """Receives events for a while."""
        socket_driver.pump(self, seconds, _is_event)

    def evaluate(self, expression, timeout=60):
        """The value of a script expression, promises awaited, through JSON."""
        result = self.call("script.evaluate", {
            "expression": "Promise.resolve(%s).then(function (v) { return JSON.stringify(v === undefined ? null : v); })"
                          % expression,
            "target": {"context": self.context}, "awaitPromise": True, "resultOwnership": "none"}, timeout)
        if result.get("type") == "exception":
            details = result.get("exceptionDetails", {})
            raise RuntimeError("script failed: %s" % details.get("text"))
        return json.loads(result["result"]["value"])

    def wait_for(self, expression, timeout=60, interval=0.05):
        return socket_driver.wait_for(self, expression, timeout, interval)

    def open(self, url):
        self.call("browsingContext.navigate", {"context": self.context, "url": url, "wait": "interactive"}, 120)

    def resize(self, width, height):
        """The page's own size: the window grows or shrinks until its inside is width x height."""
        if self.headless:
            self.call("browsingContext.setViewport",
                      {"context": self.context, "viewport": {"width": width, "height": height}})
            return
        for _ in range(5):
            inner = self.evaluate("[innerWidth, innerHeight, outerWidth, outerHeight]")
            if inner[:2] == [width, height]:
                return
            self.call("browser.setClientWindowState", {"clientWindow": self._window(), "state": "normal",
                                                       "width": inner[2] + width - inner[0],
                                                       "height": inner[3] + height - inner[1]})
            self.pump(0.2)
        raise RuntimeError("Firefox's page would not take %dx%d: %r" % (width, height, inner))

    def _window(self):
        return self.call("browser.getClientWindows", {})["clientWindows"][0]["clientWindow"]

    # Real input: XTEST on the browser's own X server, at the page's place on it.
    def _xdotool(self, *arguments):
        subprocess.run(["xdotool"] + list(arguments), env=self.env, check=True, timeout=30)

    def click(self, x, y):
        if self.headless:
            self.call("input.performActions", {"context": self.context, "actions": [{
                "type": "pointer", "id": "mouse", "actions": [
                    {"type": "pointerMove", "x": int(x), "y": int(y)},
                    {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]}]})
            return
        left, top = self.evaluate("[mozInnerScreenX, mozInnerScreenY]")
        self._xdotool("mousemove", str(int(left + x)), str(int(top + y)), "click", "1")

    def press(self, key):
        if self.headless:
            value = {"F1": "\ue031", "Escape": "\ue00c", "Enter": "\ue007", "Space": " "}[key]
            self.call("input.performActions", {"context": self.context, "actions": [{
                "type": "key", "id": "keyboard", "actions": [
                    {"type": "keyDown", "value": value}, {"type": "keyUp", "value": value}]}]})
            return
        self._xdotool("key", KEYS[key])

    def screenshot(self):
        """The page as PNG bytes."""
        data = self.call("browsingContext.captureScreenshot", {"context": self.context, "origin": "viewport"})["data"]
        return base64.b64decode(data)

    def errors(self):
        return [entry for entry in self.console if entry[0] == "error"]

    def clear_console(self):
        self.console.clear()

    def close(self):
        try:
            if self.socket:
                try:
                    self.call("browser.close", {}, timeout=10)
                except Exception:
                    pass
                self.socket.close()
        finally:
            desktop.end_process(self.process)
            if self.screen:
                self.screen.close()
            self.log.close() if hasattr(self, "log") else None
            shutil.rmtree(self.profile, ignore_errors=True)
