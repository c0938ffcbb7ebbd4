"""What every engine must do with the page, one table of cases for the
three suites (web_page_test.py for Blink, gecko_page_test.py for Gecko,
webkit_page_test.py for WebKit). A case takes a driver (devtools.Browser,
bidi.Firefox or webdriver.MiniBrowser: open, evaluate, wait_for, click,
press, screenshot, errors, clear_console), the page's address and the
engine's own figures (Engine), and reports with check().

The page is 640 x 480 CSS pixels in every engine, so its picture is the
capture's 640 x 480 frame."""

import io
import os
import signal
import sys
import time

import numpy as np
from PIL import Image

import desktop
from web_server import StaticServer

failures = []

# One moment in each of the five phases.
MOMENTS_MS = [4000, 12000, 20000, 28000, 38000]
# At these show times the phases change.
PHASE_CHANGES_MS = [8000, 16000, 24000, 32000]


class Engine:
    """What differs between the engines where the behaviour is the same.

    esc_presses: Esc presses in fullscreen until the show ends (1 with the
      Keyboard Lock API, 2 where the browser keeps the first Esc);
    min_psnr_db: a moment's picture against the capture's (see the suites);
    clock_bounds_ms: (quiet, loaded) bounds of the show's clock against the
      music's at each phase change, or None where they are only reported;
    sound: the desktop.SoundServer the browser plays into, or None."""

    def __init__(self, name, esc_presses, min_psnr_db, clock_bounds_ms=None, sound=None):
        self.name = name
        self.esc_presses = esc_presses
        self.min_psnr_db = min_psnr_db
        self.clock_bounds_ms = clock_bounds_ms
        self.sound = sound


def check(condition, what):
    # Flushed: a run that CTest ends at its limit still shows how far it got.
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def psnr(a, b):
    mse = np.mean((a.astype(np.float64) - b.astype(np.float64)) ** 2)
    return float("inf") if mse == 0 else 10 * np.log10(255.0 ** 2 / mse)


def picture(png_bytes):
    return np.asarray(Image.open(io.BytesIO(png_bytes)).convert("RGB"))


STATE = ("({state: ambrelune.state, mode: ambrelune.mode, runs: ambrelune.runs, title: document.title,"
         " fullscreen: !!(document.fullscreenElement || document.webkitFullscreenElement),"
         " canvases: [...document.querySelectorAll('canvas')].map(c => [c.width, c.height,"
         "   c.getBoundingClientRect().left, c.getBoundingClientRect().top,"
         "   c.getBoundingClientRect().width, c.getBoundingClientRect().height]),"
         " audio: [...document.querySelectorAll('audio')].map(a => ({paused: a.paused, time: a.currentTime})),"
         " frames: ambrelune.frameMs.length, text: document.body.innerText})")

READY = "window.ambrelune && ambrelune.state == 'ready'"
MUSIC_PLAYS = "[...document.querySelectorAll('audio')].some(a => !a.paused && a.currentTime > %s)"


def playing(state):
    return [a for a in state["audio"] if not a["paused"]]


def heard(engine, what):
    """Where the engine plays into a sound server: its sink is not silent."""
    if engine.sound:
        # A browser may report its music playing a little before its sound
        # server has it: a few seconds to be heard.
        deadline = time.time() + 5
        level = engine.sound.loudness(1.0)
        while level <= 0.01 and time.time() < deadline:
            level = engine.sound.loudness(1.0)
        check(level > 0.01, "%s: the music is heard (RMS %.3f)" % (what, level))


def case_the_show(b, url, engine, between=None):
    """Loads without a console error; a click starts the show and its music;
    F1 into and out of fullscreen, each time the show and the music from the
    start; Esc ends both; watching again. between(b): the engine's own steps
    while the show runs (Chromium: a hidden page)."""
    b.clear_console()
    b.open(url)
    check(b.wait_for(READY, 60), "the page gets ready")
    before = b.evaluate(STATE)
    check("Click to start" in before["text"], "the start screen asks for a click")
    check(len(before["audio"]) == 1 and not playing(before), "no sound before the click")
    check(before["canvases"] == [] and before["title"] == "Ambrelune", "no show before the click")

    b.click(320, 240)
    check(b.wait_for("ambrelune.frameMs.length >= 10", 30), "frames after the click")
    check(b.wait_for(MUSIC_PLAYS % 0.5, 10), "the music plays after the click")
    running = b.evaluate(STATE)
    check(running["title"] == "ogl", "the first window's title: %r" % running["title"])
    check(running["canvases"] == [[640, 480, 0, 0, 640, 480]],
          "the picture is exactly the 640x480 page: %r" % running["canvases"])
    check(len(running["audio"]) == 1 and len(playing(running)) == 1, "one audio element plays: %r" % running["audio"])
    heard(engine, "after the click")

    # F1: fullscreen, the show and the music from the start.
    b.press("F1")
    check(b.wait_for("document.title == 'Ambrelune'", 10), "F1 restarts the show")
    check(b.wait_for("!!(document.fullscreenElement || document.webkitFullscreenElement)", 10), "F1 goes fullscreen")
    toggled = b.evaluate(STATE)
    check(len(toggled["audio"]) == 1 and toggled["audio"][0]["time"] < running["audio"][0]["time"],
          "the music starts again: %.2f s before F1, %.2f s after" %
          (running["audio"][0]["time"], toggled["audio"][0]["time"]))
    check(b.wait_for("ambrelune.frameMs.length > %d + 5" % toggled["frames"], 10), "frames after F1")
    check(b.wait_for(MUSIC_PLAYS % 0, 10), "one audio element plays after F1")
    # F1 again at a viewer's pace, not while the browser may still be
    # entering fullscreen.
    check(b.wait_for(MUSIC_PLAYS % 1.0, 10), "a second of the show in fullscreen")
    b.press("F1")
    check(b.wait_for("!(document.fullscreenElement || document.webkitFullscreenElement)", 10),
          "F1 again leaves fullscreen")
    check(b.wait_for(MUSIC_PLAYS % 0, 10), "the music plays after the second F1")
    back = b.evaluate(STATE)
    check(back["runs"] == 1 and len(back["canvases"]) == 1 and len(playing(back)) == 1,
          "still one run, one picture, one sound: %r" % back)
    if between:
        between(b)

    # Esc: the picture and the music stop, the page says so.
    b.press("Escape")
    check(b.wait_for("ambrelune.state == 'ended'", 10), "Esc ends the show")
    ended = b.evaluate(STATE)
    check(ended["canvases"] == [] and not playing(ended), "no picture and no sound after Esc")
    check("The show has ended." in ended["text"] and "Watch again" in ended["text"], "the page says the show ended")

    check(b.wait_for("!document.getElementById('again').disabled", 30), "watching again is offered")
    b.evaluate("document.getElementById('again').click()")
    check(b.wait_for("ambrelune.runs == 2 && ambrelune.frameMs.length >= 10", 30), "a second run starts")
    check(b.wait_for(MUSIC_PLAYS % 0, 10) and b.evaluate("document.title") == "ogl",
          "the second run has its window and music")
    b.press("Escape")
    check(b.wait_for("ambrelune.state == 'ended'", 10), "Esc ends the second run")
    check(b.errors() == [], "no console error: %r" % b.errors())


def case_esc_in_fullscreen(b, url, engine, name=""):
    """In fullscreen, as many Esc presses as the engine takes end the show;
    the ones before only leave fullscreen, the show going on in the page."""
    what = name or "Esc in fullscreen"
    presses = engine.esc_presses
    b.clear_console()
    b.open(url)
    check(b.wait_for(READY, 60), what + ": ready")
    b.click(320, 240)
    check(b.wait_for("ambrelune.frameMs.length >= 5", 30), what + ": frames after the click")
    b.press("F1")
    check(b.wait_for("!!(document.fullscreenElement || document.webkitFullscreenElement)"
                     " && document.title == 'Ambrelune'", 10), what + ": F1 goes fullscreen")
    frames = b.evaluate("ambrelune.frameMs.length")
    check(b.wait_for("ambrelune.frameMs.length > %d + 5" % frames, 10), what + ": frames in fullscreen")
    for press in range(1, presses):
        b.press("Escape")
        check(b.wait_for("!(document.fullscreenElement || document.webkitFullscreenElement)", 10),
              what + ": Esc %d leaves fullscreen" % press)
        frames = b.evaluate("ambrelune.frameMs.length")
        check(b.wait_for("ambrelune.frameMs.length > %d + 5" % frames, 10)
              and b.evaluate("ambrelune.state") == "running",
              what + ": after Esc %d the show goes on in the page" % press)
    b.press("Escape")
    check(b.wait_for("ambrelune.state == 'ended'", 10), what + ": Esc %d ends the show" % presses)
    ended = b.evaluate(STATE)
    check(ended["canvases"] == [] and not playing(ended) and not ended["fullscreen"],
          what + ": no picture, no sound, no fullscreen: %r" % ended)
    check(b.errors() == [], what + ": no console error: %r" % b.errors())


def case_moments(b, url, engine, stills):
    """"#t=MS&fps=N" shows the frame the capture tool draws for that moment,
    in every phase, at 10 fps and at the default 60, without sound. stills:
    the folder of the capture's stills (stills.py)."""
    for fps, moments in ((10, MOMENTS_MS), (60, MOMENTS_MS[:1])):
        for ms in moments:
            b.clear_console()
            # The default rate is 60: that link names none.
            b.open(url + ("#t=%d&fps=%d" % (ms, fps) if fps != 60 else "#t=%d" % ms))
            held = b.wait_for("window.ambrelune && ambrelune.state == 'held'", 120)
            shot = picture(b.screenshot())
            reference = np.asarray(Image.open(os.path.join(stills, str(fps), "at-%05dms.png" % ms)).convert("RGB"))
            quality = psnr(shot, reference) if shot.shape == reference.shape else 0.0
            check(held and quality >= engine.min_psnr_db,
                  "#t=%d at %d fps matches the capture: %.1f dB (%s)" % (ms, fps, quality, engine.name))
            audio = b.evaluate("document.querySelectorAll('audio').length")
            check(audio == 0 and b.errors() == [],
                  "#t=%d: no sound (%d audio elements), no console error %r" % (ms, audio, b.errors()))
            b.open("about:blank")


def case_whole_show(b, url, engine):
    """The whole show: its clock against the music's own time at each phase
    change, the last two with two busy processes beside the browser, and
    its end by itself at 43 s. Returns the offsets (show minus music, ms)."""
    b.clear_console()
    b.open(url)
    check(b.wait_for(READY, 60), "whole show: ready")
    b.click(320, 240)
    check(b.wait_for("ambrelune.phaseChanges.length >= 2", 30), "whole show: phases 2 and 3")
    load = desktop.BusyLoad(2)
    try:
        check(b.wait_for("ambrelune.phaseChanges.length >= 4", 30), "whole show: phases 4 and 5, loaded")
        check(b.wait_for("ambrelune.state == 'ended'", 30), "whole show: it ends by itself")
    finally:
        load.close()
    record = b.evaluate("({changes: ambrelune.phaseChanges, first: ambrelune.firstFrameMs,"
                        " last: ambrelune.frameMs[ambrelune.frameMs.length - 1], text: document.body.innerText,"
                        " audio: [...document.querySelectorAll('audio')].map(a => a.paused)})")
    check("The show has ended." in record["text"] and record["audio"] == [True],
          "whole show: the end screen, the music stopped")
    check(record["last"] - record["first"] >= 42500,
          "whole show: %.1f s from the first frame to the last" % ((record["last"] - record["first"]) / 1000))
    changes = record["changes"]
    offsets = [c["showMs"] - c["musicMs"] if c["musicMs"] is not None else None for c in changes]
    line = ", ".join("%d s: %s" % (ms // 1000, "no music" if o is None else "%+.0f ms" % o)
                     for ms, o in zip(PHASE_CHANGES_MS, offsets))
    print("     %s: the show's clock against the music's at each phase change: %s" % (engine.name, line), flush=True)
    check([c["phase"] for c in changes] == [2, 3, 4, 5], "whole show: the four phase changes: %r" % changes)
    if engine.clock_bounds_ms and len(offsets) == 4:
        quiet, loaded = engine.clock_bounds_ms
        check(all(o is not None and abs(o) <= quiet for o in offsets[:2]),
              "whole show: within %d ms of the music at 8 and 16 s" % quiet)
        check(all(o is not None and abs(o) <= loaded for o in offsets[2:]),
              "whole show: within %d ms of the music at 24 and 32 s, loaded" % loaded)
    check(b.errors() == [], "whole show: no console error: %r" % b.errors())
    return offsets


# The cases every engine runs, in order: name, case.
CASES = [
    ("the show", case_the_show),
    ("Esc in fullscreen", case_esc_in_fullscreen),
    ("moments", case_moments),
    ("whole show", case_whole_show),
]


def run_all(b, url, engine, stills, skip=()):
    started = time.time()
    for name, case in CASES:
        if name in skip:
            continue
        case_started = time.time()
        if case is case_moments:
            case(b, url, engine, stills)
        else:
            case(b, url, engine)
        print("     (%s: %.0f s)" % (name, time.time() - case_started), flush=True)
    print("     (%s, all cases: %.0f s)" % (engine.name, time.time() - started), flush=True)


# CTest ends a suite at 300 s without a word; a suite ends itself first.
TIME_LIMIT_S = 280


def run_engine_suite(page_folder, stills, open_browser, label, waiting_for, server_options=None, **engine_options):
    """A whole suite for an engine on a display of its own: a sound server
    and the page's server on 127.0.0.1, the browser from
    open_browser(sound_env), every case where the browser offers WebGL,
    everything ended however the cases end, and the test's status. label
    names the engine ("Firefox"); waiting_for() says what the driver waits
    for, told when the suite runs out of time."""
    def out_of_time(signal_number, frame):
        raise TimeoutError("the test ran past %d s, waiting for %s" % (TIME_LIMIT_S, waiting_for()))

    signal.signal(signal.SIGALRM, out_of_time)
    signal.alarm(TIME_LIMIT_S)
    sound = desktop.SoundServer()
    server = StaticServer(page_folder, **(server_options or {}))
    browser = None
    try:
        browser = open_browser(sound.env())
        print("%s %s" % (label, browser.version), flush=True)
        browser.open("about:blank")
        webgl = browser.evaluate("!!document.createElement('canvas').getContext('webgl')")
        check(webgl, "%s offers WebGL on this X server" % label)
        if webgl:
            engine = Engine("%s %s" % (label, browser.version), sound=sound, **engine_options)
            run_all(browser, server.url + "ambrelune.html", engine, stills)
    finally:
        if browser:
            browser.close()
        server.close()
        sound.close()
    if failures:
        sys.exit("%d check(s) failed" % len(failures))

