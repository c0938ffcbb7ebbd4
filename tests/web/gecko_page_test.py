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

import sys

import bidi
import page_cases


def main(page_folder, stills):
    page_cases.run_engine_suite(page_folder, stills, lambda env: bidi.Firefox(640, 480, env=env), "Firefox",
                                lambda: bidi.waiting_for, esc_presses=2, min_psnr_db=40.0, clock_bounds_ms=(45, 90))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
