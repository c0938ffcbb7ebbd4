#!/usr/bin/python3
"""The web zip of a release, unpacked and served from 127.0.0.1 as any web
server would serve it, in headless Chromium (tests/web/devtools.py):

    web_zip_test.py WEB_ZIP VERSION

Checks: the zip holds the page, its music and its recording and nothing
else, each recording at most 12 MB; the page names the version; a click
starts the show in its first window ("ogl") with one audio element
playing; the picture of phase 1 has its black bars over the top and bottom
fifth and the lit band between; Esc ends picture and music; without WebGL
a click plays the recording. The page's own suites (tests/web/) try the
rest.
"""

import io
import os
import shutil
import sys
import tempfile
import zipfile

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
from devtools import Browser, StaticServer  # noqa: E402

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


PLAYING = "[...document.querySelectorAll('audio')].filter(a => !a.paused).length"


def bars_and_band(png):
    """Rows 0-93 and 386-479 black, and how many of the band's rows
    97-382 are lit, in a 640 x 480 picture."""
    rows = np.asarray(Image.open(io.BytesIO(png)).convert("L"), dtype=np.float64).mean(axis=1)
    if rows.shape[0] != 480:
        return False, 0
    black = rows[:94].max() < 0.5 and rows[386:].max() < 0.5
    return black, int((rows[97:383] >= 0.5).sum())


def main(web_zip, version):
    folder = tempfile.mkdtemp(prefix="ambrelune-web-zip-")
    server = browser = None
    try:
        with zipfile.ZipFile(web_zip) as archive:
            names = sorted(archive.namelist())
            archive.extractall(folder)
        check(names == ["ambrelune.html", "ambrelune.mp4", "ambrelune.webm", "but_tonight.mp3"],
              "the zip holds the page, its music and its recording: %r" % names)
        for name in ("ambrelune.mp4", "ambrelune.webm"):
            size = os.path.getsize(os.path.join(folder, name)) if name in names else 0
            check(0 < size <= 12 * 1000 * 1000, "%s: %d bytes" % (name, size))
        page = open(os.path.join(folder, "ambrelune.html"), encoding="utf-8").read()
        check('content="%s"' % version in page, "the page names version %s" % version)

        server = StaticServer(folder)
        browser = Browser(640, 480)
        browser.open(server.url + "ambrelune.html")
        check(browser.wait_for("window.ambrelune && ambrelune.state == 'ready'", 60), "the page gets ready")
        browser.click(320, 240)
        check(browser.wait_for("document.querySelector('canvas') && document.title == 'ogl'", 30),
              "a click starts the show in its window 'ogl'")
        check(browser.wait_for(PLAYING + " == 1", 10), "one audio element plays")
        # Phase 1 from the first frame to 8 s: bars and band once drawn.
        lit = 0
        for _ in range(20):
            black, lit = bars_and_band(browser.screenshot())
            if black and lit >= 280:
                break
            browser.pump(0.3)
        check(black and lit >= 280, "phase 1: black bars, %d of 286 band rows lit" % lit)
        browser.press("Escape")
        check(browser.wait_for("!document.querySelector('canvas') && %s == 0" % PLAYING, 10),
              "Esc ends the picture and the music")
        browser.close()
        browser = Browser(640, 480, extra_flags=["--disable-webgl"])
        browser.open(server.url + "ambrelune.html")
        check(browser.wait_for("window.ambrelune && ambrelune.state == 'ready'", 60), "without WebGL: ready")
        browser.click(320, 240)
        check(browser.wait_for("(v => v && !v.paused && v.currentTime > 1)(document.querySelector('video'))", 30),
              "without WebGL: a click plays the recording")
    finally:
        if browser:
            browser.close()
        if server:
            server.close()
        shutil.rmtree(folder, ignore_errors=True)
    if failures:
        sys.exit("%d check(s) failed" % len(failures))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
