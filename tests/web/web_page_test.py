#!/usr/bin/python3
"""The web page in Blink: headless Chromium with WebGL on SwiftShader,
driven through the DevTools protocol (devtools.py), its sound into a
PulseAudio null sink, the page served from 127.0.0.1.

    web_page_test.py PAGE_FOLDER STILLS_FOLDER

PAGE_FOLDER holds ambrelune.html and but_tonight.mp3 (./build-web);
STILLS_FOLDER the capture's stills of the page's moments (stills.py).
Checks:
- the page is at most 3 MB gzip-compressed;
- the cases every engine runs (page_cases.py): start, sound, F1 both ways,
  Esc, watching again; Esc in fullscreen; every phase's moment against the
  capture's still; the whole show, its clock against the music's at each
  phase change and its end at 43 s. Chromium has the Keyboard Lock API:
  one Esc ends the show in fullscreen;
- a hidden page draws nothing while its music plays on;
- with the Keyboard Lock API deleted before the page's script runs, the
  first Esc in fullscreen only leaves fullscreen and the second ends the
  show;
- a page without its music runs silent.
The page's moments measured 47.6 to 53.6 dB against the capture's stills
(SwiftShader and llvmpipe round and filter a little differently), the
neighbouring frame of the same moment 25.7 dB: 40 dB holds the picture to
the right frame with room for the renderers.
"""

import gzip
import os
import shutil
import signal
import sys
import tempfile

import desktop
import devtools
import page_cases
from devtools import Browser
from page_cases import Engine, check
from web_server import StaticServer

# CTest ends the test at 300 s without a word; the test ends itself first,
# naming what it was waiting for.
TIME_LIMIT_S = 280

MAX_PAGE_GZIP_BYTES = 3 * 1024 * 1024
MIN_PSNR_DB = 40.0


def hidden_page(b):
    """A hidden page is the minimised window: no frames, the music plays on."""
    page_target = b.call("Target.getTargetInfo")["targetInfo"]["targetId"]
    other = b.call("Target.createTarget", {"url": "about:blank"})["targetId"]
    b.call("Target.activateTarget", {"targetId": other})
    check(b.wait_for("document.visibilityState == 'hidden'", 10), "another tab hides the page")
    b.pump(0.5)
    hidden_frames = b.evaluate("ambrelune.frameMs.length")
    b.pump(1.5)
    hidden = b.evaluate(page_cases.STATE)
    check(hidden["frames"] == hidden_frames and len(page_cases.playing(hidden)) == 1,
          "hidden: no frames (%d, then %d), the music plays on" % (hidden_frames, hidden["frames"]))
    b.call("Target.activateTarget", {"targetId": page_target})
    b.call("Target.closeTarget", {"targetId": other})
    check(b.wait_for("ambrelune.frameMs.length > %d + 5" % hidden_frames, 10), "shown again: frames again")


def esc_without_keyboard_lock(b, url, engine):
    script = b.call("Page.addScriptToEvaluateOnNewDocument",
                    {"source": "delete Navigator.prototype.keyboard;"})["identifier"]
    try:
        without = Engine(engine.name, esc_presses=2, min_psnr_db=engine.min_psnr_db)
        page_cases.case_esc_in_fullscreen(b, url, without, "without the Keyboard Lock API")
    finally:
        b.call("Page.removeScriptToEvaluateOnNewDocument", {"identifier": script})


def test_without_music(b, page_folder):
    folder = tempfile.mkdtemp(prefix="ambrelune-silent-")
    server = None
    try:
        shutil.copy(os.path.join(page_folder, "ambrelune.html"), folder)
        server = StaticServer(folder)
        b.open(server.url + "ambrelune.html")
        check(b.wait_for(page_cases.READY, 60), "without music: ready")
        said = "The music could not be loaded"
        check(b.wait_for("document.body.innerText.includes(%r)" % said, 10),
              "without music: the start screen says so")
        b.click(320, 240)
        check(b.wait_for("ambrelune.frameMs.length >= 30", 30), "without music: the show runs")
        state = b.evaluate(page_cases.STATE)
        check(not page_cases.playing(state) and state["state"] == "running", "without music: silent")
        b.press("Escape")
        check(b.wait_for("ambrelune.state == 'ended'", 10), "without music: Esc ends it")
        text = b.evaluate("document.body.innerText")
        check(text.count(said) == 1, "without music: the end screen says so, once: %r" % text)
    finally:
        if server:
            server.close()
        shutil.rmtree(folder, ignore_errors=True)


class OutOfTime(Exception):
    """Not a TimeoutError: the socket library would take that for its own."""


def out_of_time(signal_number, frame):
    raise OutOfTime("the test ran past %d s, waiting for %s" % (TIME_LIMIT_S, devtools.waiting_for))


def main(page_folder, stills):
    signal.signal(signal.SIGALRM, out_of_time)
    signal.alarm(TIME_LIMIT_S)
    page = os.path.join(page_folder, "ambrelune.html")
    if not os.path.exists(page):
        sys.exit("no %s: build it with ./build-web" % page)
    size = len(gzip.compress(open(page, "rb").read(), 9))
    check(size <= MAX_PAGE_GZIP_BYTES, "the page is %d bytes gzip-compressed" % size)

    sound = desktop.SoundServer()
    server = StaticServer(page_folder)
    browser = None
    try:
        browser = Browser(640, 480, sound=sound)
        print("Chromium %s" % browser.version, flush=True)
        url = server.url + "ambrelune.html"
        engine = Engine("Chromium " + browser.version, esc_presses=1, min_psnr_db=MIN_PSNR_DB,
                        clock_bounds_ms=(45, 90), sound=sound)
        page_cases.case_the_show(browser, url, engine, between=hidden_page)
        page_cases.run_all(browser, url, engine, stills, skip=("the show",))
        esc_without_keyboard_lock(browser, url, engine)
        test_without_music(browser, page_folder)
    finally:
        if browser:
            browser.close()
        server.close()
        sound.close()
    if page_cases.failures:
        sys.exit("%d check(s) failed" % len(page_cases.failures))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
