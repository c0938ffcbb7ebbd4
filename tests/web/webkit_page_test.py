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

import sys

import page_cases
import webdriver


def main(page_folder, stills):
    page_cases.run_engine_suite(page_folder, stills, lambda env: webdriver.MiniBrowser(640, 480, env=env), "WebKitGTK",
                                lambda: webdriver.waiting_for, {"head_script": webdriver.CONSOLE_RECORDER},
                                esc_presses=2, min_psnr_db=40.0)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
