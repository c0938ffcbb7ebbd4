#!/usr/bin/python3
"""The show's recording, for a page without WebGL: the files, and the page
playing them in headless Chromium with WebGL switched off and in headless
Firefox (which offers none), their sound into a PulseAudio null sink, the
page served from 127.0.0.1 with byte ranges.

    web_recording_test.py PAGE_FOLDER RECORDING_REPORT STILLS_FOLDER

RECORDING_REPORT is the recording.json that make_recording.py wrote beside
its work; STILLS_FOLDER the capture's stills (stills.py). Checks:
- each form is at most 12 MB, AV1 and Opus in WebM or H.264 and AAC in MP4,
  640x480 at 60 fps for 43 s; the report that measured them at 29 dB or
  more against the lossless capture names these very files;
- without WebGL the start screen says in one line that this is a
  recording; a click plays it with its sound; F1 goes fullscreen and plays
  it from the start; Esc ends it (Chromium's Keyboard Lock takes one);
  watching again; the strip's End; a server without the WebM gets the MP4;
  "#t=" seeks the recording and holds the frame of that moment;
- with WebGL the page fetches no recording; a WebGL context lost during
  the show hands over to the recording at that moment, with its sound; a
  context refused to the show plays the recording from the start, the
  browser's reason on the console;
- headless Firefox plays it, F1 and Esc, and its "#t=".
"""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import hashlib

import numpy as np
from PIL import Image

import bidi
import desktop
import devtools
import page_cases
from devtools import Browser
from page_cases import check, picture, psnr
from web_server import StaticServer

# CTest ends the test at 300 s without a word; the test ends itself first.
TIME_LIMIT_S = 280
MAX_BYTES = 12 * 1000 * 1000
MIN_PSNR_DB = 29.0
# The recording's frame at a moment against the capture's still of it: at
# 4 s the right frame measured 32.1 to 32.4 dB (the WebM, in Chromium and in
# Firefox; the MP4's 29.8 dB), the frames before and after it 24.9 to
# 25.3 dB.
MIN_FRAME_PSNR_DB = 27.5
# name, codec of its video and of its sound.
FORMS = [("ambrelune.webm", "av1", "opus"), ("ambrelune.mp4", "h264", "aac")]

VIDEO = ("(v => v && {time: v.currentTime, paused: v.paused, muted: v.muted, source: v.currentSrc})"
         "(document.querySelector('video'))")
PLAYS = "(v => v && !v.paused && v.currentTime > %s)(document.querySelector('video'))"
FULLSCREEN = "!!(document.fullscreenElement || document.webkitFullscreenElement)"


def sha256(path):
    return hashlib.sha256(open(path, "rb").read()).hexdigest()


def probe(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries",
                          "stream=codec_type,codec_name,width,height,r_frame_rate:format=duration",
                          "-of", "json", path], capture_output=True, text=True, timeout=60).stdout
    return json.loads(out or "{}")


def test_files(page_folder, report_path):
    report = json.load(open(report_path))
    for name, video_codec, audio_codec in FORMS:
        path = os.path.join(page_folder, name)
        if not os.path.exists(path):
            check(False, "%s is beside the page" % name)
            continue
        size = os.path.getsize(path)
        figures = report["forms"].get(name, {})
        check(size <= MAX_BYTES, "%s: %d bytes" % (name, size))
        check(figures.get("sha256") == sha256(path) and figures.get("psnr_mean_db", 0) >= MIN_PSNR_DB
              and figures.get("frames") == 2580,
              "%s: %.2f dB mean PSNR against the lossless capture (worst frame %.2f dB), as measured" %
              (name, figures.get("psnr_mean_db", 0), figures.get("psnr_worst_db", 0)))
        info = probe(path)
        streams = {s["codec_type"]: s for s in info.get("streams", [])}
        video, audio = streams.get("video", {}), streams.get("audio", {})
        duration = float(info.get("format", {}).get("duration", 0))
        check(video.get("codec_name") == video_codec and (video.get("width"), video.get("height")) == (640, 480)
              and video.get("r_frame_rate") == "60/1" and audio.get("codec_name") == audio_codec
              and abs(duration - 43.0) < 0.1,
              "%s: %s %sx%s at %s with %s, %.2f s" % (name, video.get("codec_name"), video.get("width"),
                                                      video.get("height"), video.get("r_frame_rate"),
                                                      audio.get("codec_name"), duration))


def held_frame(b, url, still, what):
    """"#t=4000": the recording's frame of that moment against the capture's still."""
    b.clear_console()
    b.open(url + "#t=4000")
    held = b.wait_for("window.ambrelune && ambrelune.state == 'held'", 60)
    shot = picture(b.screenshot())
    quality = psnr(shot, still) if shot.shape == still.shape else 0.0
    check(held and quality >= MIN_FRAME_PSNR_DB, "%s: #t=4000 holds the recording's frame: %.1f dB" % (what, quality))
    state = b.evaluate("({audio: document.querySelectorAll('audio').length, video: %s})" % VIDEO)
    check(state["audio"] == 0 and state["video"]["paused"] and abs(state["video"]["time"] - 4.0083) < 0.01,
          "%s: #t=4000 held, silent: %r" % (what, state))
    check(b.errors() == [], "%s: #t=: no console error: %r" % (what, b.errors()))
    b.open("about:blank")


def play_and_keys(b, url, engine, what):
    """The start screen, a click, sound, F1, Esc, watching again."""
    b.clear_console()
    b.open(url)
    check(b.wait_for(page_cases.READY, 60), what + ": ready")
    state = b.evaluate("({mode: ambrelune.mode, text: document.body.innerText, videos: %s})" % VIDEO)
    check(state["mode"] == "recording" and "no WebGL, so this is a recording" in state["text"]
          and "Click to start" in state["text"], what + ": the start screen says it is a recording")
    b.click(320, 240)
    check(b.wait_for(PLAYS % 1.0, 30), what + ": a click plays the recording")
    page_cases.heard(engine, what + ": the recording")
    before = b.evaluate(VIDEO)["time"]
    b.press("F1")
    check(b.wait_for("document.title == 'Ambrelune' && (v => v.currentTime < %f)(document.querySelector('video'))"
                     % before, 10), what + ": F1 plays it from the start")
    fullscreen = b.wait_for(FULLSCREEN, 10)
    if engine.esc_presses:
        check(fullscreen, what + ": F1 goes fullscreen")
    for _ in range(engine.esc_presses or (2 if fullscreen else 1)):
        b.press("Escape")
        if b.wait_for("ambrelune.state == 'ended'", 5):
            break
    ended = b.evaluate("({state: ambrelune.state, text: document.body.innerText, video: %s, fullscreen: %s})"
                       % (VIDEO, FULLSCREEN))
    check(ended["state"] == "ended" and ended["video"]["paused"] and not ended["fullscreen"]
          and "The show has ended." in ended["text"], what + ": Esc ends it: %r" % ended)
    b.evaluate("document.getElementById('again').click()")
    check(b.wait_for("ambrelune.runs == 2 && " + PLAYS % 0.5, 20), what + ": watching again")
    check(b.errors() == [], what + ": no console error: %r" % b.errors())


def test_chromium_without_webgl(page_folder, url, still, sound):
    b = Browser(640, 480, extra_flags=["--disable-webgl"], sound=sound)
    engine = page_cases.Engine("Chromium", esc_presses=1, min_psnr_db=MIN_FRAME_PSNR_DB, sound=sound)
    what = "Chromium without WebGL"
    try:
        play_and_keys(b, url, engine, what)
        # The strip's End, as Esc.
        b.move_mouse(100, 100)
        b.move_mouse(120, 110)
        check(b.wait_for("getComputedStyle(document.getElementById('strip')).visibility == 'visible'", 5),
              what + ": moving the mouse shows the strip")
        box = b.evaluate("document.getElementById('strip-end').getBoundingClientRect().toJSON()")
        b.click(box["x"] + box["width"] / 2, box["y"] + box["height"] / 2)
        check(b.wait_for("ambrelune.state == 'ended' && document.querySelector('video').paused", 10),
              what + ": the strip's End ends it")
        held_frame(b, url, still, what)

        # A server without the WebM: the MP4.
        folder = tempfile.mkdtemp(prefix="ambrelune-mp4-only-")
        server = None
        try:
            for name in ("ambrelune.html", "but_tonight.mp3", "ambrelune.mp4"):
                os.symlink(os.path.join(page_folder, name), os.path.join(folder, name))
            server = StaticServer(folder)
            b.open(server.url + "ambrelune.html")
            check(b.wait_for(page_cases.READY, 60), what + ", MP4 only: ready")
            b.click(320, 240)
            check(b.wait_for(PLAYS % 1.0, 30) and b.evaluate(VIDEO)["source"].endswith("/ambrelune.mp4"),
                  what + ", MP4 only: the MP4 plays: %r" % b.evaluate(VIDEO))
        finally:
            if server:
                server.close()
            shutil.rmtree(folder, ignore_errors=True)
    finally:
        b.close()


# Before the page's script: the show's canvas (and no other) is refused a
# WebGL context, with a reason, as a browser refuses one.
REFUSE_SHOWS_CONTEXT = """
(function () {
  var getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type) {
    if (this.id.indexOf('ambrelune-canvas-') === 0 && /webgl/.test(type)) {
      this.dispatchEvent(new WebGLContextEvent('webglcontextcreationerror', {statusMessage: 'refused here'}));
      return null;
    }
    return getContext.apply(this, arguments);
  };
})();
"""
RECORDINGS_FETCHED = ("performance.getEntriesByType('resource').filter(r => /ambrelune\\.(webm|mp4)$/.test(r.name))"
                      ".length")


def test_chromium_losing_webgl(url, sound):
    b = Browser(640, 480, sound=sound)
    what = "context lost"
    try:
        b.clear_console()
        b.open(url)
        check(b.wait_for(page_cases.READY, 60), what + ": ready")
        b.click(320, 240)
        check(b.wait_for("ambrelune.phaseChanges.length == 0 && ambrelune.frameMs.length >= 20 && "
                         + page_cases.MUSIC_PLAYS % 3.0, 30), what + ": the show plays")
        check(b.evaluate(RECORDINGS_FETCHED) == 0 and b.evaluate("document.querySelectorAll('video').length") == 0,
              what + ": with WebGL, no recording is fetched")
        moment = b.evaluate("(document.querySelector('canvas').getContext('webgl')"
                            ".getExtension('WEBGL_lose_context').loseContext(),"
                            " document.querySelector('audio').currentTime)")
        check(b.wait_for("ambrelune.mode == 'recording' && " + PLAYS % 0, 20),
              what + ": the recording plays on")
        state = b.evaluate("({video: %s, audio: document.querySelectorAll('audio').length,"
                           " canvases: document.querySelectorAll('canvas').length, state: ambrelune.state})" % VIDEO)
        check(state["audio"] == 0 and state["canvases"] == 0 and state["state"] == "running"
              and moment - 0.5 <= state["video"]["time"] <= moment + 3.0,
              what + ": from the moment of the loss (%.2f s): %r" % (moment, state))
        page_cases.heard(page_cases.Engine("Chromium", 1, 0, sound=sound), what + ": the recording")
        b.press("Escape")
        check(b.wait_for("ambrelune.state == 'ended'", 10), what + ": Esc ends the recording")
        check(b.errors() == [], what + ": no console error: %r" % b.errors())

        what = "refused context"
        script = b.call("Page.addScriptToEvaluateOnNewDocument", {"source": REFUSE_SHOWS_CONTEXT})["identifier"]
        b.clear_console()
        b.open(url)
        check(b.wait_for(page_cases.READY, 60), what + ": ready")
        b.click(320, 240)
        check(b.wait_for("ambrelune.mode == 'recording' && " + PLAYS % 0.5, 30),
              what + ": the recording plays from the start")
        check(b.errors() == [("error", "ambrelune: emscripten_webgl_create_context: refused here")],
              what + ": the browser's reason on the console: %r" % b.errors())
        b.call("Page.removeScriptToEvaluateOnNewDocument", {"identifier": script})
    finally:
        b.close()


def test_headless_firefox(url, still, sound):
    what = "headless Firefox"
    b = bidi.Firefox(640, 480, headless=True, env=sound.env())
    try:
        b.open("about:blank")
        check(not b.evaluate("!!document.createElement('canvas').getContext('webgl')"), what + " offers no WebGL")
        engine = page_cases.Engine("Firefox " + b.version, esc_presses=0, min_psnr_db=MIN_FRAME_PSNR_DB, sound=sound)
        play_and_keys(b, url, engine, what)
        held_frame(b, url, still, what)
    finally:
        b.close()


class OutOfTime(Exception):
    """Not a TimeoutError: the socket library would take that for its own."""


def out_of_time(signal_number, frame):
    raise OutOfTime("the test ran past %d s, waiting for %s / %s" % (TIME_LIMIT_S, devtools.waiting_for,
                                                                   bidi.waiting_for))


def main(page_folder, report, stills):
    signal.signal(signal.SIGALRM, out_of_time)
    signal.alarm(TIME_LIMIT_S)
    test_files(page_folder, report)
    still = np.asarray(Image.open(os.path.join(stills, "60", "at-04000ms.png")).convert("RGB"))
    sound = desktop.SoundServer()
    server = StaticServer(page_folder)
    try:
        url = server.url + "ambrelune.html"
        test_chromium_without_webgl(page_folder, url, still, sound)
        test_chromium_losing_webgl(url, sound)
        test_headless_firefox(url, still, sound)
    finally:
        server.close()
        sound.close()
    if page_cases.failures:
        sys.exit("%d check(s) failed" % len(page_cases.failures))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
