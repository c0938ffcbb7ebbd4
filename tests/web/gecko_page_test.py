#!/usr/bin/python3
"""The web page in Gecko: Debian's firefox-esr with a fresh profile, on a
virtual X server of its own (not headless: headless Firefox offers no
WebGL), driven through its built-in remote agent with WebDriver BiDi
(bidi.py), its clicks and keys real ones through XTEST, its sound into a
PulseAudio null sink. The page is served from 127.0.0.1.

    gecko_page_test.py PAGE_FOLDER STILLS_FOLDER

Runs the cases every engine runs (page_cases.py). Firefox has no Keyboard
Lock API: in fullscreen its first Esc leaves fullscreen and the second ends
the show. Its WebGL runs on Mesa's llvmpipe, as the capture does: the
moments measured 62.5 to 70.7 dB against the capture's stills, so the
Chromium suite's 40 dB (the neighbouring frame measures 25.7 dB) holds
here too.
"""

import signal
import sys

import bidi
import desktop
import page_cases
from page_cases import Engine, check
from web_server import StaticServer

# CTest ends the test at 300 s without a word; the test ends itself first.
TIME_LIMIT_S = 280


def out_of_time(signal_number, frame):
    raise TimeoutError("the test ran past %d s, waiting for %s" % (TIME_LIMIT_S, bidi.waiting_for))


def main(page_folder, stills):
    signal.signal(signal.SIGALRM, out_of_time)
    signal.alarm(TIME_LIMIT_S)
    sound = desktop.SoundServer()
    server = StaticServer(page_folder)
    browser = None
    try:
        browser = bidi.Firefox(640, 480, env=sound.env())
        print("Firefox %s" % browser.version, flush=True)
        browser.open("about:blank")
        webgl = browser.evaluate("!!document.createElement('canvas').getContext('webgl')")
        check(webgl, "Firefox offers WebGL on this X server")
        if webgl:
            engine = Engine("Firefox " + browser.version, esc_presses=2, min_psnr_db=40.0,
                            clock_bounds_ms=(45, 90), sound=sound)
            page_cases.run_all(browser, server.url + "ambrelune.html", engine, stills)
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
