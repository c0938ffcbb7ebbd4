#!/usr/bin/python3
"""The web page in a real browser: headless Chromium with WebGL on
SwiftShader, driven through the DevTools protocol, the page served from
127.0.0.1.

    web_page_test.py PAGE_FOLDER CAPTURE_EXE

PAGE_FOLDER holds ambrelune.html and but_tonight.mp3 (./build-web); the
capture tool draws the reference pictures. Checks:
- the page is at most 3 MB gzip-compressed;
- it loads without a console error; before the click there is no sound and
  no picture, after it one audio element plays and the first window is on
  the page ("ogl", 640x480);
- F1 goes fullscreen, restarts the show ("Ambrelune") and its music, still
  one audio element; F1 again leaves fullscreen and restarts again; a hidden
  page draws nothing while its music plays on; Esc ends the picture and the
  music and the page says so; "Watch again" starts a new run;
- in fullscreen one Esc ends the show where the browser has the Keyboard
  Lock API; with the API deleted before the page's script runs, the first
  Esc only leaves fullscreen and the second ends the show;
- "#t=MS&fps=N" shows the frame the capture tool draws for that moment, in
  every phase, at 10 fps and at the default 60, without sound;
- a page without its music runs silent, and a browser without WebGL is told
  so in plain words; a WebGL context refused to the show's canvas ends it,
  its reason on the console after the message.
"""

import gzip
import io
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402
from devtools import Browser, StaticServer  # noqa: E402

# CTest ends the test at 300 s without a word; the test ends itself first,
# naming what it was waiting for.
TIME_LIMIT_S = 270

MAX_PAGE_GZIP_BYTES = 3 * 1024 * 1024
# One moment in each of the five phases.
MOMENTS_MS = [4000, 12000, 20000, 28000, 38000]
# The page's frame against the capture's, same moment, size and rate: the
# two renderers (SwiftShader, llvmpipe) round and filter a little
# differently, which measured 47.6 to 53.6 dB over the five phases at 10 and
# at 60 fps. The neighbouring frame of the same moment measured 25.7 dB, so
# 40 dB holds the picture to the right frame with room for the renderers.
MIN_PSNR_DB = 40.0

failures = []


def check(condition, what):
    # Flushed: a run that CTest ends at its limit still shows how far it got.
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def psnr(a, b):
    mse = np.mean((a.astype(np.float64) - b.astype(np.float64)) ** 2)
    return float("inf") if mse == 0 else 10 * np.log10(255.0 ** 2 / mse)


def picture(png_bytes):
    return np.asarray(Image.open(io.BytesIO(png_bytes)).convert("RGB"))


STATE = ("({state: ambrelune.state, runs: ambrelune.runs, title: document.title,"
         " fullscreen: !!document.fullscreenElement,"
         " canvases: [...document.querySelectorAll('canvas')].map(c => [c.width, c.height,"
         "   c.getBoundingClientRect().left, c.getBoundingClientRect().top,"
         "   c.getBoundingClientRect().width, c.getBoundingClientRect().height]),"
         " audio: [...document.querySelectorAll('audio')].map(a => ({paused: a.paused, time: a.currentTime})),"
         " frames: ambrelune.frameMs.length, text: document.body.innerText})")


def errors(browser):
    return [entry for entry in browser.console if entry[0] in ("error", "exception", "assert")]


def playing(state):
    return [a for a in state["audio"] if not a["paused"]]


def test_the_show(browser, url):
    browser.console.clear()
    browser.open(url)
    check(browser.wait_for("window.ambrelune && ambrelune.state == 'ready'", 60), "the page gets ready")
    before = browser.evaluate(STATE)
    check("Click to start" in before["text"], "the start screen asks for a click")
    check(len(before["audio"]) == 1 and not playing(before), "no sound before the click")
    check(before["canvases"] == [] and before["title"] == "Ambrelune", "no show before the click")

    browser.click(320, 240)
    check(browser.wait_for("ambrelune.frameMs.length >= 10", 30), "frames after the click")
    browser.pump(1.0)
    running = browser.evaluate(STATE)
    check(running["title"] == "ogl", "the first window's title: %r" % running["title"])
    check(running["canvases"] == [[640, 480, 0, 0, 640, 480]],
          "the picture is exactly the 640x480 page: %r" % running["canvases"])
    check(len(running["audio"]) == 1 and len(playing(running)) == 1 and running["audio"][0]["time"] > 0.5,
          "one audio element plays after the click: %r" % running["audio"])

    # F1: fullscreen, the show and the music from the start.
    browser.press("F1", "F1", 112)
    check(browser.wait_for("document.title == 'Ambrelune'", 10), "F1 restarts the show")
    browser.pump(0.5)
    toggled = browser.evaluate(STATE)
    check(toggled["fullscreen"], "F1 goes fullscreen")
    check(len(toggled["audio"]) == 1 and len(playing(toggled)) == 1, "one audio element plays after F1")
    check(toggled["audio"][0]["time"] < running["audio"][0]["time"],
          "the music starts again: %.2f s before F1, %.2f s after" %
          (running["audio"][0]["time"], toggled["audio"][0]["time"]))
    frames = toggled["frames"]
    check(browser.wait_for("ambrelune.frameMs.length > %d + 5" % frames, 10), "frames after F1")
    browser.press("F1", "F1", 112)
    check(browser.wait_for("!document.fullscreenElement", 10), "F1 again leaves fullscreen")
    browser.pump(0.5)
    back = browser.evaluate(STATE)
    check(back["runs"] == 1 and len(back["canvases"]) == 1 and len(playing(back)) == 1,
          "still one run, one picture, one sound: %r" % back)

    # A hidden page is the minimised window: no frames, the music plays on.
    page_target = browser.call("Target.getTargetInfo")["targetInfo"]["targetId"]
    other = browser.call("Target.createTarget", {"url": "about:blank"})["targetId"]
    browser.call("Target.activateTarget", {"targetId": other})
    check(browser.wait_for("document.visibilityState == 'hidden'", 10), "another tab hides the page")
    browser.pump(0.5)
    hidden_frames = browser.evaluate("ambrelune.frameMs.length")
    browser.pump(1.5)
    hidden = browser.evaluate(STATE)
    check(hidden["frames"] == hidden_frames and len(playing(hidden)) == 1,
          "hidden: no frames (%d, then %d), the music plays on" % (hidden_frames, hidden["frames"]))
    browser.call("Target.activateTarget", {"targetId": page_target})
    browser.call("Target.closeTarget", {"targetId": other})
    check(browser.wait_for("ambrelune.frameMs.length > %d + 5" % hidden_frames, 10), "shown again: frames again")

    # Esc: the picture and the music stop, the page says so.
    browser.press("Escape", "Escape", 27)
    check(browser.wait_for("ambrelune.state == 'ended'", 10), "Esc ends the show")
    ended = browser.evaluate(STATE)
    check(ended["canvases"] == [] and not playing(ended), "no picture and no sound after Esc")
    check("The show has ended." in ended["text"] and "Watch again" in ended["text"], "the page says the show ended")
    browser.pump(0.5)
    check(browser.evaluate("ambrelune.frameMs.length") == ended["frames"], "no frames after Esc")

    check(browser.wait_for("!document.getElementById('again').disabled", 30), "watching again is offered")
    browser.evaluate("document.getElementById('again').click()")
    check(browser.wait_for("ambrelune.runs == 2 && ambrelune.frameMs.length >= 10", 30), "a second run starts")
    again = browser.evaluate(STATE)
    check(again["title"] == "ogl" and len(playing(again)) == 1, "the second run has its window and music")
    browser.press("Escape", "Escape", 27)
    check(browser.wait_for("ambrelune.state == 'ended'", 10), "Esc ends the second run")
    check(errors(browser) == [], "no console error: %r" % errors(browser))


# name, script run before the page's own (None: the browser as it is),
# Esc presses in fullscreen until the show ends.
ESC_IN_FULLSCREEN = [
    ("with the Keyboard Lock API", None, 1),
    ("without the Keyboard Lock API", "delete Navigator.prototype.keyboard;", 2),
]


def test_esc_in_fullscreen(browser, url):
    for name, before_page, presses in ESC_IN_FULLSCREEN:
        script = None
        if before_page:
            script = browser.call("Page.addScriptToEvaluateOnNewDocument", {"source": before_page})["identifier"]
        try:
            browser.console.clear()
            browser.open(url)
            check(browser.wait_for("window.ambrelune && ambrelune.state == 'ready'", 60), name + ": ready")
            browser.click(320, 240)
            check(browser.wait_for("ambrelune.frameMs.length >= 5", 30), name + ": frames after the click")
            browser.press("F1", "F1", 112)
            check(browser.wait_for("!!document.fullscreenElement && document.title == 'Ambrelune'", 10),
                  name + ": F1 goes fullscreen")
            browser.pump(1.0)
            for press in range(1, presses):
                browser.press("Escape", "Escape", 27)
                check(browser.wait_for("!document.fullscreenElement", 10), name + ": Esc %d leaves fullscreen" % press)
                frames = browser.evaluate("ambrelune.frameMs.length")
                check(browser.wait_for("ambrelune.frameMs.length > %d + 5" % frames, 10)
                      and browser.evaluate("ambrelune.state") == "running",
                      name + ": after Esc %d the show goes on in the page" % press)
            browser.press("Escape", "Escape", 27)
            check(browser.wait_for("ambrelune.state == 'ended'", 10), name + ": Esc %d ends the show" % presses)
            ended = browser.evaluate(STATE)
            check(ended["canvases"] == [] and not playing(ended) and not ended["fullscreen"],
                  name + ": no picture, no sound, no fullscreen: %r" % ended)
            check(errors(browser) == [], name + ": no console error: %r" % errors(browser))
        finally:
            if script:
                browser.call("Page.removeScriptToEvaluateOnNewDocument", {"identifier": script})


def test_moments(browser, url, capture):
    stills = tempfile.mkdtemp(prefix="ambrelune-stills-")
    try:
        for fps, moments in ((10, MOMENTS_MS), (60, MOMENTS_MS[:1])):
            folder = os.path.join(stills, str(fps))
            os.mkdir(folder)
            try:
                made = subprocess.run([capture, "--stills", folder, "--at", ",".join(map(str, moments)),
                                       "--fps", str(fps), "--size", "640x480"],
                                      capture_output=True, text=True, timeout=60)
            except subprocess.TimeoutExpired:
                sys.exit("the capture's stills at %d fps took more than 60 s" % fps)
            if made.returncode != 0:
                sys.exit("the capture failed:\n" + made.stderr)
            for ms in moments:
                browser.console.clear()
                # The default rate is 60: that link names none.
                browser.open(url + ("#t=%d&fps=%d" % (ms, fps) if fps != 60 else "#t=%d" % ms))
                held = browser.wait_for("window.ambrelune && ambrelune.state == 'held'", 120)
                shot = picture(browser.screenshot())
                reference = np.asarray(Image.open(os.path.join(folder, "at-%05dms.png" % ms)).convert("RGB"))
                quality = psnr(shot, reference)
                check(held and quality >= MIN_PSNR_DB,
                      "#t=%d at %d fps matches the capture: %.1f dB" % (ms, fps, quality))
                audio = browser.evaluate("document.querySelectorAll('audio').length")
                check(audio == 0 and errors(browser) == [],
                      "#t=%d: no sound (%d audio elements), no console error %r" % (ms, audio, errors(browser)))
                browser.open("about:blank")
    finally:
        shutil.rmtree(stills, ignore_errors=True)


def test_without_music(browser, page_folder):
    folder = tempfile.mkdtemp(prefix="ambrelune-silent-")
    server = None
    try:
        shutil.copy(os.path.join(page_folder, "ambrelune.html"), folder)
        server = StaticServer(folder)
        browser.open(server.url + "ambrelune.html")
        check(browser.wait_for("window.ambrelune && ambrelune.state == 'ready'", 60), "without music: ready")
        browser.click(320, 240)
        check(browser.wait_for("ambrelune.frameMs.length >= 30", 30), "without music: the show runs")
        state = browser.evaluate(STATE)
        check(not playing(state) and state["state"] == "running", "without music: silent")
        browser.press("Escape", "Escape", 27)
        check(browser.wait_for("ambrelune.state == 'ended'", 10), "without music: Esc ends it")
    finally:
        if server:
            server.close()
        shutil.rmtree(folder, ignore_errors=True)


# Before the page's script: the show's canvas (and no other) is refused a
# WebGL context, with a reason, as a browser refuses one.
REFUSE_SHOWS_CONTEXT = """
(function () {
  var getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type) {
    if (this.id.indexOf('ambrelune-canvas-') === 0 && /webgl/.test(type)) {
      this.dispatchEvent(new WebGLContextEvent('webglcontextcreationerror', {statusMessage: 'refused here'}));
      return null;
    }
    return getContext.apply(this, arguments);
  };
})();
"""


def test_refused_context(browser, url):
    script = browser.call("Page.addScriptToEvaluateOnNewDocument", {"source": REFUSE_SHOWS_CONTEXT})["identifier"]
    try:
        browser.console.clear()
        browser.open(url)
        check(browser.wait_for("window.ambrelune && ambrelune.state == 'ready'", 60), "refused context: ready")
        browser.click(320, 240)
        check(browser.wait_for("ambrelune.state == 'ended'", 30), "refused context: the show ends")
        text = browser.evaluate("document.body.innerText")
        check("no WebGL" in text, "refused context: the page says why in plain words")
        check(errors(browser) == [("error", "ambrelune: emscripten_webgl_create_context: refused here")],
              "refused context: the browser's reason on the console: %r" % errors(browser))
    finally:
        browser.call("Page.removeScriptToEvaluateOnNewDocument", {"identifier": script})


def test_without_webgl(url):
    browser = Browser(640, 480, extra_flags=["--disable-webgl"])
    try:
        browser.open(url)
        check(browser.wait_for("window.ambrelune && ambrelune.state == 'ended'", 60), "without WebGL: no show")
        text = browser.evaluate("document.body.innerText")
        check("no WebGL" in text and "Click to start" not in text, "without WebGL: the page says why")
    finally:
        browser.close()


class OutOfTime(Exception):
    """Not a TimeoutError: the socket library would take that for its own."""


def out_of_time(signal_number, frame):
    raise OutOfTime("the test ran past %d s, waiting for %s" % (TIME_LIMIT_S, devtools.waiting_for))


def main():
    signal.signal(signal.SIGALRM, out_of_time)
    signal.alarm(TIME_LIMIT_S)
    page_folder, capture = sys.argv[1], sys.argv[2]
    page = os.path.join(page_folder, "ambrelune.html")
    if not os.path.exists(page):
        sys.exit("no %s: build it with ./build-web" % page)
    size = len(gzip.compress(open(page, "rb").read(), 9))
    check(size <= MAX_PAGE_GZIP_BYTES, "the page is %d bytes gzip-compressed" % size)

    server = StaticServer(page_folder)
    browser = None
    try:
        browser = Browser(640, 480)
        url = server.url + "ambrelune.html"
        test_the_show(browser, url)
        test_esc_in_fullscreen(browser, url)
        test_moments(browser, url, capture)
        test_without_music(browser, page_folder)
        test_refused_context(browser, url)
        browser.close()
        browser = None
        test_without_webgl(url)
    finally:
        if browser:
            browser.close()
        server.close()
    if failures:
        sys.exit("%d check(s) failed" % len(failures))


if __name__ == "__main__":
    main()
