#!/usr/bin/python3
"""Records the show for a page without WebGL: ambrelune-capture's lossless
640x480 capture at 60 frames a second, encoded with the ffmpeg program into
the two forms the page offers, beside it in the page's folder:

    ambrelune.webm   AV1 and Opus in WebM (Chrome, Edge, Firefox, recent Safari)
    ambrelune.mp4    H.264 and AAC in MP4 (every current browser)

Each must stay within the budget of a file a viewer downloads: at most
MAX_BYTES, and at least MIN_PSNR_DB on average against the lossless capture
(the mean of the frames' PSNR over R, G and B). Both are measured here, a
recording over budget fails the build, and WORK/recording.json keeps the
figures (sizes, PSNR, encoding times, the files' SHA-256).

The same inputs give the same bytes: the frames are the capture's (the
same on every run), the encoders run with fixed settings and the muxers
write no times or random ids (bitexact). Making a recording takes minutes,
so a finished one is kept in CACHE (when given), under a key of everything
that decides its bytes: the recipe (FORMS and the settings beside it), the
music, the sources the capture is built from, the versions of the
compiler, Mesa and ffmpeg with its encoders, and the processor's features
(llvmpipe's code depends on them). A later build of the same sources, the
release's included, takes it from there.

    make_recording.py CAPTURE_EXE MUSIC SOURCE_ROOT PAGE_FOLDER WORK [CACHE]
"""

import glob
import hashlib
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time

import numpy

MAX_BYTES = 12 * 1000 * 1000
# Recordings the cache keeps, the latest used first (22 MB each).
CACHE_KEEPS = 3
MIN_PSNR_DB = 29.0
SIZE = "640x480"
FPS = 60
LENGTH_S = 43
COLOUR = ["-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv"]
# No version strings, times or random ids in the files.
BITEXACT = ["-fflags", "+bitexact", "-flags:v", "+bitexact", "-flags:a", "+bitexact", "-map_metadata", "-1"]

# name: the encoder settings of its video and its sound, and its container.
FORMS = {
    "ambrelune.webm": {
        # SVT-AV1 at preset 8 (6 gained 0.4 dB for 60 % more time), tuned for
        # PSNR; a key frame every 5 s keeps seeking quick.
        "video": ["-c:v", "libsvtav1", "-preset", "8", "-crf", "40", "-g", "300", "-svtav1-params", "tune=1"],
        "audio": ["-c:a", "libopus", "-b:a", "96k"],
        "format": ["-f", "webm"],
    },
    "ambrelune.mp4": {
        # x264's slower preset makes this show's file a third smaller than
        # slow does at the same PSNR; tuned for PSNR, as the budget is.
        "video": ["-c:v", "libx264", "-preset", "slower", "-tune", "psnr", "-crf", "27", "-g", "300",
                  "-profile:v", "high"],
        "audio": ["-c:a", "aac", "-b:a", "96k"],
        "format": ["-movflags", "+faststart", "-f", "mp4"],
    },
}

# What decides the frames: the capture's sources and the assets.
KEY_SOURCES = ["CMakeLists.txt", "capture/**", "scene/**", "platform/*.h", "platform/CMakeLists.txt",
               "platform/egl/**", "platform/embedded/**", "assets/**", "tools/**"]
KEY_PACKAGES = ["libavcodec59", "libx264-164", "libsvtav1enc1", "libopus0", "libgl1-mesa-dri", "libegl-mesa0",
                "libllvm15", "g++-12", "libpng16-16"]


def run(arguments, what):
    done = subprocess.run(arguments, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        sys.exit("make_recording.py: %s failed:\n%s" % (what, done.stderr[-3000:]))
    return done


def recording_key(source_root, music):
    key = hashlib.sha256()
    key.update(json.dumps([SIZE, FPS, LENGTH_S, COLOUR, BITEXACT, FORMS], sort_keys=True).encode())
    key.update(open(music, "rb").read())
    files = set()
    for pattern in KEY_SOURCES:
        files.update(f for f in glob.glob(os.path.join(source_root, pattern), recursive=True) if os.path.isfile(f))
    for name in sorted(files):
        key.update(os.path.relpath(name, source_root).encode() + b"\0")
        key.update(open(name, "rb").read())
    versions = subprocess.run(["dpkg-query", "-W", "-f", "${Package} ${Version}\\n"] + KEY_PACKAGES,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
    key.update(versions.encode())
    key.update(run(["ffmpeg", "-version"], "ffmpeg -version").stdout.splitlines()[0].encode())
    with open("/proc/cpuinfo") as cpu:
        flags = next((line for line in cpu if line.startswith("flags")), "")
    key.update(flags.encode())
    return key.hexdigest()[:32]


def encode(lossless, music, name, output):
    form = FORMS[name]
    started = time.monotonic()
    run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", "file:" + lossless,
         "-i", "file:" + music, "-map", "0:v:0", "-map", "1:a:0",
         "-vf", "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p"] + COLOUR + form["video"] +
        ["-af", "apad", "-t", str(LENGTH_S), "-ar", "48000" if name.endswith(".webm") else "44100", "-ac", "2"] +
        form["audio"] + BITEXACT + form["format"] + ["file:" + output], "encoding " + name)
    return time.monotonic() - started


def frames(path, conversion):
    """The video's frames as RGB, in order (not by time stamp: WebM's are in
    whole milliseconds, and ffmpeg's psnr filter pairs them wrongly)."""
    return subprocess.Popen(["ffmpeg", "-v", "error", "-nostdin", "-i", "file:" + path, "-vf", conversion + "format=rgb24",
                             "-fps_mode", "passthrough", "-f", "rawvideo", "-"], stdout=subprocess.PIPE)


def measure(lossless, encoded):
    """Mean and worst PSNR of the frames (dB, over R, G and B) and their count."""
    width, height = map(int, SIZE.split("x"))
    size = width * height * 3
    ours, theirs = frames(encoded, "scale=in_color_matrix=bt709:in_range=tv,"), frames(lossless, "")
    values = []
    try:
        while True:
            a, b = ours.stdout.read(size), theirs.stdout.read(size)
            if len(a) < size or len(b) < size:
                break
            error = numpy.frombuffer(a, numpy.uint8).astype(numpy.int32) - numpy.frombuffer(b, numpy.uint8)
            mse = float(numpy.mean(error * error))
            values.append(100.0 if mse == 0 else 10 * math.log10(255.0 ** 2 / mse))
    finally:
        for decoder in (ours, theirs):
            decoder.stdout.close()
            decoder.wait()
    if len(values) != FPS * LENGTH_S:
        sys.exit("make_recording.py: %s has %d frames, not %d" % (encoded, len(values), FPS * LENGTH_S))
    return sum(values) / len(values), min(values), len(values)


def sha256(path):
    return hashlib.sha256(open(path, "rb").read()).hexdigest()


def make(capture, music, work, into):
    """The capture and both forms into the folder into; their figures."""
    lossless = os.path.join(work, "lossless.mp4")
    started = time.monotonic()
    run([capture, "--lossless", "--size", SIZE, "--fps", str(FPS), "--music", music, "--force", lossless],
        "the capture")
    report = {"capture_s": round(time.monotonic() - started, 1), "forms": {}}
    try:
        for name in FORMS:
            path = os.path.join(into, name)
            seconds = encode(lossless, music, name, path)
            mean, worst, count = measure(lossless, path)
            report["forms"][name] = {"bytes": os.path.getsize(path), "encode_s": round(seconds, 1),
                                     "psnr_mean_db": round(mean, 2), "psnr_worst_db": round(worst, 2),
                                     "frames": count, "sha256": sha256(path)}
    finally:
        os.remove(lossless)
    return report


def main(capture, music, source_root, page_folder, work, cache=None):
    os.makedirs(work, exist_ok=True)
    if cache:
        os.makedirs(cache, exist_ok=True)
    key = recording_key(source_root, music)
    kept = os.path.join(cache, key) if cache else None
    if kept and all(os.path.exists(os.path.join(kept, name)) for name in list(FORMS) + ["recording.json"]):
        report = json.load(open(os.path.join(kept, "recording.json")))
        os.utime(kept)
        print("The recording %s is kept in %s" % (key, cache))
    else:
        into = tempfile.mkdtemp(prefix=".recording-", dir=cache or work)
        report = make(capture, music, work, into)
        report["key"] = key
        with open(os.path.join(into, "recording.json"), "w") as f:
            json.dump(report, f, indent=1, sort_keys=True)
        if kept:
            shutil.rmtree(kept, ignore_errors=True)
            os.rename(into, kept)
        else:
            kept = into
    for name, figures in report["forms"].items():
        print("%s: %.2f MB, %.2f dB mean PSNR (worst frame %.2f dB), encoded in %.0f s" %
              (name, figures["bytes"] / 1e6, figures["psnr_mean_db"], figures["psnr_worst_db"], figures["encode_s"]))
    over = ["%s: %d bytes" % (n, f["bytes"]) for n, f in report["forms"].items() if f["bytes"] > MAX_BYTES]
    over += ["%s: %.2f dB" % (n, f["psnr_mean_db"]) for n, f in report["forms"].items()
             if f["psnr_mean_db"] < MIN_PSNR_DB]
    if over:
        sys.exit("make_recording.py: over the budget of %d bytes and %.1f dB: %s" % (MAX_BYTES, MIN_PSNR_DB,
                                                                                 "; ".join(over)))
    for name in FORMS:
        shutil.copyfile(os.path.join(kept, name), os.path.join(page_folder, name + ".part"))
        os.replace(os.path.join(page_folder, name + ".part"), os.path.join(page_folder, name))
    shutil.copyfile(os.path.join(kept, "recording.json"), os.path.join(work, "recording.json"))
    if not cache:
        shutil.rmtree(kept)
        return
    others = sorted((os.path.join(cache, name) for name in os.listdir(cache) if not name.startswith(".")),
                    key=os.path.getmtime, reverse=True)
    for old in others[CACHE_KEEPS:]:
        shutil.rmtree(old, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) not in (6, 7):
        sys.exit(__doc__)
    main(*sys.argv[1:])
