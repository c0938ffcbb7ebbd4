#!/usr/bin/python3
"""The web page in WebKit, Safari's engine: WebKitGTK's MiniBrowser on a
virtual X server of its own, driven by Debian's WebKitWebDriver over the
W3C WebDriver protocol (webdriver.py), its sound into a PulseAudio null
sink. The page is served from 127.0.0.1 by a server that answers byte
ranges, as the recording needs in WebKit.

    webkit_page_test.py PAGE_FOLDER STILLS_FOLDER

Runs the cases every engine runs (page_cases.py). WebKit has no Keyboard
Lock API: in fullscreen its first Esc leaves fullscreen and the second ends
the show. Its moments measured 47.0 to 53.9 dB against the capture's
stills, as Chromium's do, so the same 40 dB bound holds (the neighbouring
frame measures 25.7 dB). The show's clock against the music is reported
here, not held to a bound.
"""

import signal
import sys

import desktop
import page_cases
import webdriver
from page_cases import Engine, check
from web_server import StaticServer

# CTest ends the test at 300 s without a word; the test ends itself first.
TIME_LIMIT_S = 280


def out_of_time(signal_number, frame):
    raise TimeoutError("the test ran past %d s, waiting for %s" % (TIME_LIMIT_S, webdriver.waiting_for))


def main(page_folder, stills):
    signal.signal(signal.SIGALRM, out_of_time)
    signal.alarm(TIME_LIMIT_S)
    sound = desktop.SoundServer()
    server = StaticServer(page_folder, head_script=webdriver.CONSOLE_RECORDER)
    browser = None
    try:
        browser = webdriver.MiniBrowser(640, 480, env=sound.env())
        print("WebKitGTK %s" % browser.version, flush=True)
        browser.open("about:blank")
        webgl = browser.evaluate("!!document.createElement('canvas').getContext('webgl')")
        check(webgl, "WebKitGTK offers WebGL on this X server")
        if webgl:
            engine = Engine("WebKitGTK " + browser.version, esc_presses=2, min_psnr_db=40.0, sound=sound)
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
