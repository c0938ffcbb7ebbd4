#!/usr/bin/python3
"""Frame times of the web page in headless Chromium (WebGL on SwiftShader)
at 640x480, per phase of the show, and the time from the click to the first
frame; with --native, the native show's figures of the same run beside them
(bench/show_timing.sh in Xvfb at 640x480, Mesa llvmpipe).

    bench/web_timing.py PAGE_FOLDER [--native SHOW_EXE PRELOAD_LIB] [--runs N]

PAGE_FOLDER holds ambrelune.html and its music (./build-web makes
build-webpage/). Prints "web ..." lines as show_timing.sh prints "show ..."
lines: per phase the median and the longest frame interval and the frame
rate the median makes, then the ratio web/native of the frame rates.
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from devtools import Browser, StaticServer  # noqa: E402

PHASE_STARTS_MS = [0, 8000, 16000, 24000, 32000]
SHOW_MS = 43000


def phase_of(ms):
    return max(i for i, start in enumerate(PHASE_STARTS_MS) if ms >= start)


def web_run(folder):
    """(click to first frame ms, [per phase list of frame intervals ms])"""
    server = StaticServer(folder)
    browser = Browser(640, 480)
    try:
        browser.open(server.url + "ambrelune.html")
        if not browser.wait_for("window.ambrelune && ambrelune.state == 'ready'", 60):
            raise RuntimeError("the page did not get ready")
        browser.click(320, 240)
        if not browser.wait_for("ambrelune.state == 'ended'", SHOW_MS / 1000 + 30, interval=0.5):
            raise RuntimeError("the show did not end")
        record = browser.evaluate("({start: ambrelune.startMs, first: ambrelune.firstFrameMs, "
                                  "frames: ambrelune.frameMs})")
    finally:
        browser.close()
        server.close()
    frames = record["frames"]
    # A frame starts when the one before it was handed over, and belongs to
    # the phase of that moment on the show's clock (from the first frame).
    phases = [[] for _ in PHASE_STARTS_MS]
    for before, after in zip(frames, frames[1:]):
        phases[phase_of(before - frames[0])].append(after - before)
    return record["first"] - record["start"], phases


def native_run(exe, lib):
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "show_timing.sh")
    out = subprocess.run(["bash", script, exe, lib], capture_output=True, text=True, check=True).stdout
    medians = {}
    for line in out.splitlines():
        words = dict(w.split("=", 1) for w in line.split()[2:] if "=" in w)
        if line.startswith("show phase"):
            medians[int(line.split()[1][5:]) - 1] = float(words["median_ms"])
        if line.startswith("show startup_ms"):
            medians["startup"] = float(line.split()[1].split("=")[1])
    return medians


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("folder")
    parser.add_argument("--native", nargs=2, metavar=("SHOW_EXE", "PRELOAD_LIB"))
    parser.add_argument("--runs", type=int, default=1)
    args = parser.parse_args()
    for run in range(args.runs):
        native = native_run(*args.native) if args.native else None
        first, phases = web_run(args.folder)
        print("web run=%d click_to_first_frame_ms=%.1f" % (run + 1, first))
        for i, intervals in enumerate(phases):
            median = statistics.median(intervals)
            line = "web phase%d median_ms=%.1f max_ms=%.1f fps=%.1f frames=%d" % (
                i + 1, median, max(intervals), 1000 / median, len(intervals))
            if native:
                # A page held to the display's 60 frames a second counts as at full rate.
                ratio = min(1000 / median, 60) / min(1000 / native[i], 60)
                line += " native_median_ms=%.1f native_fps=%.1f web_over_native=%.2f" % (
                    native[i], 1000 / native[i], ratio)
            print(line)
        sys.stdout.flush()


if __name__ == "__main__":
    main()
