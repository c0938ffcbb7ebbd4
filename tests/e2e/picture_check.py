#!/usr/bin/python3
# Geometry of the show's picture on a screenshot of a whole desktop, and
# the silences of a sound capture, for the Wayland end-to-end test. Run by
# Debian's /usr/bin/python3 (numpy, PIL).
#
#   picture_check.py fullscreen PNG   "lit WxH+X+Y of SWxSH": the box of every
#                                     pixel that is not black (on a fullscreen
#                                     picture, its band between the bars) on a
#                                     screen of SW x SH; exit 1 when some row or
#                                     column inside it is wholly black
#   picture_check.py window PNG       "picture WxH+X+Y": a framed picture found
#                                     by its two black bars (rows whose longest
#                                     black run is the same run), or exit 1
#   picture_check.py silences RAW     start seconds of every stretch of 1.5 s or
#                                     more without sound, in a capture of SDL's
#                                     disk audio driver (s16le stereo 44100 Hz)
import sys

import numpy as np
from PIL import Image

BLACK = 3  # the highest channel value taken for black: the bars are cleared to 0, and window
# decorations can be as dark as 8


def black_mask(path):
    pixels = np.asarray(Image.open(path).convert("RGB"), dtype=np.uint8)
    return pixels.max(axis=2) <= BLACK


def fullscreen(path):
    lit = ~black_mask(path)
    screen = f"{lit.shape[1]}x{lit.shape[0]}"
    rows = np.flatnonzero(lit.any(axis=1))
    columns = np.flatnonzero(lit.any(axis=0))
    if rows.size == 0:
        print(f"lit none of {screen}")
        return 1
    top, bottom, left, right = rows[0], rows[-1], columns[0], columns[-1]
    print(f"lit {right - left + 1}x{bottom - top + 1}+{left}+{top} of {screen}")
    box = lit[top:bottom + 1, left:right + 1]
    # A picture drawn too small or off centre leaves black lines inside the box.
    return 0 if box.any(axis=1).all() and box.any(axis=0).all() else 1


def longest_runs(mask):
    """Per row: (length, start) of the longest run of True."""
    runs = []
    for row in mask:
        padded = np.concatenate(([False], row, [False])).astype(np.int8)
        edges = np.flatnonzero(np.diff(padded))
        starts, ends = edges[0::2], edges[1::2]
        if starts.size == 0:
            runs.append((0, 0))
            continue
        best = int(np.argmax(ends - starts))
        runs.append((int(ends[best] - starts[best]), int(starts[best])))
    return runs


def window(path):
    mask = black_mask(path)
    runs = longest_runs(mask)
    # Bars: consecutive rows whose longest black run has one start and one
    # length (a few pixels of slack for the scaled edge), at least 64 wide.
    groups = []
    for y, (length, start) in enumerate(runs):
        if length < 64:
            continue
        last = groups[-1] if groups else None
        if last and last["end"] == y - 1 and abs(last["start"] - start) <= 2 and abs(last["length"] - length) <= 2:
            last["end"] = y
        else:
            groups.append({"start": start, "length": length, "begin": y, "end": y})
    bars = [g for g in groups if g["end"] - g["begin"] >= 16]
    for upper in bars:
        for lower in bars:
            if lower["begin"] <= upper["end"] or abs(lower["start"] - upper["start"]) > 2:
                continue
            height = lower["end"] - upper["begin"] + 1
            print(f"picture {upper['length']}x{height}+{upper['start']}+{upper['begin']}")
            return 0
    print("picture none")
    return 1


def silences(path):
    samples = np.fromfile(path, dtype="<i2").astype(np.float64)
    frames = samples[: samples.size // 2 * 2].reshape(-1, 2)
    step = 4410  # 0.1 s
    count = frames.shape[0] // step
    rms = np.sqrt((frames[: count * step].reshape(count, -1) ** 2).mean(axis=1)) / 32768.0
    quiet = rms < 0.005
    found, begin = [], None
    for i, still in enumerate(np.append(quiet, False)):
        if still and begin is None:
            begin = i
        elif not still and begin is not None:
            if i - begin >= 15:
                found.append(f"{begin / 10:.1f}")
            begin = None
    print(" ".join(found))
    return 0


if __name__ == "__main__":
    commands = {"fullscreen": fullscreen, "window": window, "silences": silences}
    if len(sys.argv) != 3 or sys.argv[1] not in commands:
        sys.exit(__doc__ or "usage: picture_check.py fullscreen|window|silences FILE")
    sys.exit(commands[sys.argv[1]](sys.argv[2]))
