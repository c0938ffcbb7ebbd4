#!/usr/bin/python3
"""The capture tool's stills of the page's moments, made once for the three
engines' suites (page_cases.case_moments): FOLDER/10/at-MSms.png for every
moment at 10 fps, FOLDER/60/at-04000ms.png at 60.

    stills.py CAPTURE_EXE FOLDER
"""

import os
import shutil
import subprocess
import sys

from page_cases import MOMENTS_MS


def main(capture, folder):
    shutil.rmtree(folder, ignore_errors=True)
    for fps, moments in ((10, MOMENTS_MS), (60, MOMENTS_MS[:1])):
        out = os.path.join(folder, str(fps))
        os.makedirs(out)
        try:
            made = subprocess.run([capture, "--stills", out, "--at", ",".join(map(str, moments)),
                                   "--fps", str(fps), "--size", "640x480"], capture_output=True, text=True, timeout=120)
        except subprocess.TimeoutExpired:
            sys.exit("the capture's stills at %d fps took more than 120 s" % fps)
        if made.returncode != 0:
            sys.exit("the capture failed:\n" + made.stderr)
    print("stills of %d moments in %s" % (len(MOMENTS_MS) + 1, folder))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
