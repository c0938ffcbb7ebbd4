"""A small driver of headless Chromium through the DevTools protocol, for the
web page's tests and benchmark: start the browser on a fresh profile, open a
page, evaluate script, press keys, click, tap, emulate a phone or a tablet,
take screenshots, and keep every console message and uncaught exception.
Runs on Debian's /usr/bin/python3 with python3-websocket."""

import base64
import json
import os
import shutil
import subprocess
import tempfile
import time
import urllib.request

import websocket

import desktop
import socket_driver
from web_server import StaticServer  # noqa: F401 (the tests and the benchmark take it from here)


def _is_event(message):
    return "method" in message


# What the driver waits for now: a test cut short by its own time limit says so.
waiting_for = "nothing yet"

CHROMIUM_FLAGS = [
    "--headless=new",
    # WebGL on the CPU: ANGLE over SwiftShader.
    "--use-angle=swiftshader",
    "--enable-unsafe-swiftshader",
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-quic",
    "--disable-extensions",
    # A tab that is not shown would otherwise be throttled.
    "--disable-renderer-backgrounding",
    "--disable-background-timer-throttling",
    "--disable-backgrounding-occluded-windows",
]


# The keys the page takes: DevTools' key, code and Windows key code.
KEYS = {"F1": ("F1", "F1", 112), "Escape": ("Escape", "Escape", 27), "Enter": ("Enter", "Enter", 13),
        "Space": (" ", "Space", 32)}


class Browser:
    """One Chromium process with one page, driven over its DevTools socket.
    sound: a desktop.SoundServer to play into; without one Chromium is
    muted."""

    name = "Chromium"

    def __init__(self, width=640, height=480, extra_flags=(), sound=None):
        self.profile = tempfile.mkdtemp(prefix="ambrelune-chromium-")
        flags = CHROMIUM_FLAGS + ["--user-data-dir=" + self.profile, "--remote-debugging-port=0",
                                  "--remote-debugging-address=127.0.0.1",
                                  "--window-size=%d,%d" % (width, height)] + list(extra_flags)
        if sound is None:
            flags.append("--mute-audio")
        if os.geteuid() == 0:
            flags.append("--no-sandbox")  # Chromium refuses to run as root with its sandbox
        env = sound.env() if sound else None
        self.process = subprocess.Popen(["chromium"] + flags + ["about:blank"], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.socket = None
        self.next_id = 0
        self.events = []        # every event received, in order
        self.console = []       # (level, text) of console calls, log entries and exceptions
        try:
            self._connect()
            self.call("Runtime.enable")
            self.call("Log.enable")
            self.call("Page.enable")
            # The page is exactly width x height CSS pixels, one device pixel each.
            self.call("Emulation.setDeviceMetricsOverride",
                      {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
            self.version = self.call("Browser.getVersion")["product"].split("/")[-1]
        except Exception:
            self.close()
            raise

    def _connect(self):
        global waiting_for
        waiting_for = "Chromium's DevTools port"
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        socket_driver.wait_for_port_file(self.process, port_file, 30, "Chromium did not open its DevTools port")
        port = open(port_file).read().split()[0]
        deadline = time.time() + 30
        while True:
            try:
                with urllib.request.urlopen("http://127.0.0.1:%s/json/list" % port, timeout=5) as reply:
                    pages = [t for t in json.load(reply) if t["type"] == "page"]
                if pages:
                    break
            except OSError:
                pass
            if time.time() > deadline:
                raise RuntimeError("Chromium shows no page")
            time.sleep(0.05)
        try:
            self.socket = websocket.create_connection(pages[0]["webSocketDebuggerUrl"], timeout=30,
                                                      suppress_origin=True)
        except (OSError, websocket.WebSocketException) as error:
            raise RuntimeError("Chromium's DevTools socket did not answer within 30 s: %s" % error)

    def _note(self, message):
        self.events.append(message)
        method, params = message.get("method"), message.get("params", {})
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in params.get("args", []))
            self.console.append((params.get("type"), text))
        elif method == "Runtime.exceptionThrown":
            details = params.get("exceptionDetails", {})
            text = details.get("exception", {}).get("description") or details.get("text", "")
            self.console.append(("exception", text))
        elif method == "Log.entryAdded":
            entry = params.get("entry", {})
            self.console.append((entry.get("level"), entry.get("text", "") + " " + entry.get("url", "")))

    def call(self, method, params=None, timeout=60):
        global waiting_for
        waiting_for = "Chromium's answer to " + (params["expression"] if method == "Runtime.evaluate" else method)
        return socket_driver.call(self, "Chromium", method, params or {}, timeout,
                                  lambda message: message.get("error"), _is_event)

    def pump(self, seconds):
        """Receives events for a while."""
        socket_driver.pump(self, seconds, _is_event)

    def evaluate(self, expression, timeout=60):
        """The value of a script expression (promises awaited)."""
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True}, timeout)
        if "exceptionDetails" in result:
            raise RuntimeError("script failed: %s" % result["exceptionDetails"].get("text"))
        return result.get("result", {}).get("value")

    def wait_for(self, expression, timeout=60, interval=0.05):
        """Waits until the expression is true; returns False on timeout."""
        return socket_driver.wait_for(self, expression, timeout, interval)

    def open(self, url):
        self.call("Page.navigate", {"url": url})

    def press(self, name):
        """A key press and release, as the keyboard sends them: "F1", "Escape", "Enter" or "Space"."""
        key, code, key_code = KEYS[name]
        for kind in ("keyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", {"type": kind, "key": key, "code": code,
                                                 "windowsVirtualKeyCode": key_code,
                                                 "nativeVirtualKeyCode": key_code})

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left",
                                                   "clickCount": 1})

    def move_mouse(self, x, y):
        self.call("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y})

    def emulate_device(self, width, height, touch):
        """A phone or tablet: a mobile viewport of width x height CSS pixels,
        and touch for its input where touch is true."""
        self.call("Emulation.setTouchEmulationEnabled", {"enabled": touch, "maxTouchPoints": 5 if touch else 1})
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": touch,
                   "screenWidth": width, "screenHeight": height,
                   "screenOrientation": {"type": "portraitPrimary" if height >= width else "landscapePrimary",
                                         "angle": 0 if height >= width else 90}})

    def tap(self, x, y):
        """A finger down and up at one place."""
        point = [{"x": x, "y": y, "id": 1}]
        self.call("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": point})
        self.call("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def screenshot(self):
        """The page as PNG bytes."""
        return base64.b64decode(self.call("Page.captureScreenshot", {"format": "png"})["data"])

    def errors(self):
        return [entry for entry in self.console if entry[0] in ("error", "exception", "assert")]

    def clear_console(self):
        self.console.clear()

    def close(self):
        try:
            if self.socket:
                self.socket.close()
        finally:
            desktop.end_process(self.process)
            shutil.rmtree(self.profile, ignore_errors=True)

