#!/usr/bin/python3
# Music against picture, as a viewer meets them: the sound that left a
# sound server's sink against the frames the show presented. Run by
# Debian's /usr/bin/python3 (numpy).
#
#   music_sync.py track WAV
#       the test track: 43 s of silence with a burst of 40 ms at 0, 8, 16,
#       24 and 32 s (1 kHz, starting at full swing, so that its first
#       sample marks it)
#   music_sync.py record RAW STAMPS -- RECORDER...
#       runs RECORDER (parec on the sink's monitor: s16le, mono, 44100 Hz,
#       on its standard output), keeps the samples in RAW and, in STAMPS,
#       the CLOCK_MONOTONIC moment of each read with the sample count by
#       then; ends, keeping all, on SIGTERM
#   music_sync.py heard RAW
#       how many bursts RAW holds so far (the show's clock follows the
#       music, so the test waits for the music rather than the wall clock)
#   music_sync.py offsets SWAP_LOG RAW STAMPS
#       one line per phase change heard and seen:
#         "<window> <at_s> <offset_ms> <frame_ms>"
#       window 1 is the first window, 2 the one after F1; at_s the phase
#       change in show seconds (8, 16, 24, 32); offset_ms the moment the
#       phase's burst left the sink minus the swap of the phase's first frame
#       (positive: the sound came after the picture); frame_ms the time
#       between that swap and the one before, the picture's own step there.
#       Also "start <window> <ms>": the first burst (the music's start) minus
#       the window's first frame.
#
# The moment a sample left the sink: the sink plays at a steady rate, so
# sample n left at T0 + n / rate. Each read of the recorder arrives some
# time after its last sample left; the least delayed read near the sample
# gives T0. The
# phase's first frame is found by what the frames show, not by the show's
# clock: among the signatures (swap_picture_preload.c) of the frames around
# the burst, the one nearest the burst that jumps away from the steady
# motion before it (a phase change is a cut; the motion within a settled
# phase is gradual).
import os
import signal
import struct
import subprocess
import sys

import numpy as np

RATE = 44100
BURSTS_S = (0, 8, 16, 24, 32)
BURST_S = 0.040
TRACK_S = 43
# The reads of the recorder this close to a burst date it.
ORIGIN_NEAR_S = 2.0
# Frames this far either side of a burst are searched for its phase change.
SEARCH_S = 3.5
# A phase change is a frame that differs from the one before by
# CUT_MIN_STEP or more (the mean difference of the signature's values, out
# of 255), and by CUT_OVER_STEADY times the largest step of the frames in
# the STEADY_S before it. Within a settled phase the signature moved by at
# most 4.4 from frame to frame (frames of up to 0.6 s on a loaded machine);
# the changes measured 8.4 to 75. The lattice's first second moves more (up
# to 18), but right after the change that began it.
CUT_MIN_STEP = 6.0
CUT_OVER_STEADY = 2.0
STEADY_S = 1.5


def write_track(path):
    samples = np.zeros(RATE * TRACK_S, dtype=np.float64)
    t = np.arange(int(RATE * BURST_S)) / RATE
    burst = 0.7 * np.cos(2 * np.pi * 1000 * t)
    for at in BURSTS_S:
        samples[at * RATE:at * RATE + len(burst)] = burst
    pcm = np.round(samples * 32767).astype("<i2")
    stereo = np.repeat(pcm, 2).tobytes()
    with open(path, "wb") as out:
        out.write(b"RIFF" + struct.pack("<I", 36 + len(stereo)) + b"WAVE")
        out.write(b"fmt " + struct.pack("<IHHIIHH", 16, 1, 2, RATE, RATE * 4, 4, 16))
        out.write(b"data" + struct.pack("<I", len(stereo)))
        out.write(stereo)


def record(raw_path, stamps_path, command):
    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(1))
    recorder = subprocess.Popen(command, stdout=subprocess.PIPE)
    frames = 0
    # Line-buffered: the suite waits for the first stamp before it starts
    # the show, and Python buffers a file unless PYTHONUNBUFFERED is set.
    with open(raw_path, "wb") as raw, open(stamps_path, "w", buffering=1) as stamps:
        while not stop:
            try:
                chunk = os.read(recorder.stdout.fileno(), 4096)
            except InterruptedError:
                continue
            now = time_ns()
            if not chunk:
                break
            raw.write(chunk)
            frames += len(chunk) // 2
            stamps.write("%d %d\n" % (now, frames))
    recorder.terminate()
    recorder.wait()


def time_ns():
    import time
    return time.clock_gettime_ns(time.CLOCK_MONOTONIC)


def burst_starts(samples):
    """Sample index of each burst's first sample."""
    loud = np.flatnonzero(np.abs(samples) > 0.25 * 32767)
    starts, last = [], -RATE
    for index in loud:
        if index - last > RATE:  # a new burst: a second of quiet before it
            starts.append(index)
        last = index
    return starts


def burst_times(raw_path, stamps_path):
    """CLOCK_MONOTONIC ns at which each burst's first sample left the sink."""
    samples = np.fromfile(raw_path, dtype="<i2").astype(np.int32)
    stamps = np.loadtxt(stamps_path, dtype=np.int64, ndmin=2)
    # When sample 0 left, by each read: the least delayed read among those
    # near a burst dates it. Near, because a sink starved of the CPU can
    # skip time, after which the monitor's count of samples runs behind.
    origins = stamps[:, 0] - stamps[:, 1] * 1e9 / RATE
    times = []
    for index in burst_starts(samples):
        close = np.abs(stamps[:, 1] - index) <= ORIGIN_NEAR_S * RATE
        times.append(np.min(origins[close] if close.any() else origins) + index * 1e9 / RATE)
    return times


def read_swaps(path):
    windows, swaps = [], []  # window creations; (ns, window index, signature)
    for line in open(path):
        fields = line.split()
        if fields[0] == "W":
            windows.append(int(fields[1]))
        elif fields[0] == "S" and windows:
            swaps.append((int(fields[1]), len(windows), np.array(fields[4:], dtype=np.float64)))
    return windows, swaps


def phase_cut(swaps, around_ns):
    """Index into swaps of the first frame of the phase that starts near
    around_ns, or None: of the frames that jump away from the steady motion
    before them, the nearest to around_ns (a stalled frame can jump too,
    far from the burst)."""
    near = [i for i, (ns, _, _) in enumerate(swaps) if abs(ns - around_ns) <= SEARCH_S * 1e9]
    steps = [np.abs(swaps[i][2] - swaps[i - 1][2]).mean() if i > 0 else 0.0 for i in near]
    cuts = []
    for k in range(2, len(near)):
        before = [steps[j] for j in range(1, k) if swaps[near[k]][0] - swaps[near[j]][0] < STEADY_S * 1e9]
        if steps[k] >= max([CUT_MIN_STEP] + [CUT_OVER_STEADY * step for step in before]):
            cuts.append(near[k])
    return min(cuts, key=lambda i: abs(swaps[i][0] - around_ns)) if cuts else None


def offsets(swap_log, raw_path, stamps_path):
    windows, swaps = read_swaps(swap_log)
    bursts = burst_times(raw_path, stamps_path)
    for window in range(1, len(windows) + 1):
        created = windows[window - 1]
        ends = windows[window] if window < len(windows) else float("inf")
        own = [ns for ns in bursts if created <= ns < ends]
        frames = [s for s in swaps if s[1] == window]
        if not own or not frames:
            continue
        print("start %d %.1f" % (window, (own[0] - frames[0][0]) / 1e6))
        for at, ns in zip(BURSTS_S[1:], own[1:]):
            cut = phase_cut(frames, ns)
            if cut is None or cut == 0:
                continue
            swap = frames[cut][0]
            print("%d %d %.1f %.1f" % (window, at, (ns - swap) / 1e6, (swap - frames[cut - 1][0]) / 1e6))


def main(argv):
    if len(argv) == 3 and argv[1] == "track":
        write_track(argv[2])
    elif len(argv) > 5 and argv[1] == "record" and argv[4] == "--":
        record(argv[2], argv[3], argv[5:])
    elif len(argv) == 3 and argv[1] == "heard":
        count = os.path.getsize(argv[2]) // 2 if os.path.exists(argv[2]) else 0
        samples = np.fromfile(argv[2], dtype="<i2", count=count) if count else np.zeros(0, np.int16)
        print(len(burst_starts(samples.astype(np.int32))))
    elif len(argv) == 5 and argv[1] == "offsets":
        offsets(argv[2], argv[3], argv[4])
    else:
        sys.stderr.write("usage: music_sync.py track WAV | record RAW STAMPS -- RECORDER... | heard RAW | "
                         "offsets SWAP_LOG RAW STAMPS\n")
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
