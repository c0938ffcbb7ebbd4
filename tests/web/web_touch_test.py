#!/usr/bin/python3
"""The page on phones and tablets, and with a mouse: headless Chromium's
mobile emulation (DevTools: a mobile viewport, touch for its input, taps as
touch events), the page served from 127.0.0.1.

    web_touch_test.py PAGE_FOLDER

For a portrait phone (390x844), a landscape phone (844x390) and a tablet
(820x1180), each case in DEVICES:
- the start screen says "Tap to start" and names no keys; a tap starts the
  show and its music;
- the 4:3 picture is whole and centred in the page;
- a tap shows the strip: two buttons whose accessible names are exactly
  "Fullscreen" and "End", over the black beside the picture, not over it;
- turning the phone fits the picture again, the show going on;
- the strip's Fullscreen goes fullscreen and starts the show again, as F1
  does; the strip is gone within 8 s of the last tap; its End ends the show.
Then: where the page has no Fullscreen API (Safari on the iPhone), the
strip's Fullscreen fills the page instead and starts the show again, with
no console error; with a mouse (640x480, no touch), the start screen asks
for a click and names the keys, and moving the mouse shows the strip; a
moment link ("#t=") never shows it. AMBRELUNE_SHOTS=/some/folder keeps a
screenshot of the strip on each device.
"""

import os
import signal
import sys

import devtools
import page_cases
from devtools import Browser
from page_cases import check
from web_server import StaticServer

# CTest ends the test at 300 s without a word; the test ends itself first.
TIME_LIMIT_S = 280
STRIP_GONE_S = 8

# name, page size, the size it turns to (None: not turned).
DEVICES = [
    ("portrait phone", (390, 844), (844, 390)),
    ("landscape phone", (844, 390), None),
    ("tablet", (820, 1180), None),
]

STRIP_SHOWN = "getComputedStyle(document.getElementById('strip')).visibility == 'visible'"
STRIP_GONE = "getComputedStyle(document.getElementById('strip')).visibility == 'hidden'"
BOXES = ("({canvas: [...document.querySelectorAll('canvas')].map(c => c.getBoundingClientRect().toJSON()),"
         " strip: document.getElementById('strip').getBoundingClientRect().toJSON(),"
         " title: document.title, runs: ambrelune.runs, frames: ambrelune.frameMs.length})")
NO_FULLSCREEN_API = """
delete Element.prototype.requestFullscreen; delete Element.prototype.webkitRequestFullscreen;
delete Document.prototype.exitFullscreen; delete Document.prototype.webkitExitFullscreen;
"""


def centre_of(b, selector):
    box = b.evaluate("document.querySelector(%r).getBoundingClientRect().toJSON()" % selector)
    return box["x"] + box["width"] / 2, box["y"] + box["height"] / 2


def button_names(b):
    """The accessible names of the page's buttons, as the accessibility tree has them."""
    nodes = b.call("Accessibility.getFullAXTree")["nodes"]
    return [n.get("name", {}).get("value") for n in nodes
            if n.get("role", {}).get("value") == "button" and not n.get("ignored")]


def fitted(box, width, height):
    """The 4:3 picture is whole and centred in a page of width x height (to a pixel)."""
    scale = min(width / 4.0, height / 3.0)
    return (abs(box["width"] - 4 * scale) <= 1 and abs(box["height"] - 3 * scale) <= 1
            and abs(box["x"] - (width - box["width"]) / 2) <= 1 and abs(box["y"] - (height - box["height"]) / 2) <= 1)


def apart(a, b):
    return (a["x"] + a["width"] <= b["x"] or b["x"] + b["width"] <= a["x"]
            or a["y"] + a["height"] <= b["y"] or b["y"] + b["height"] <= a["y"])


def case_device(b, url, name, size, turned_to, shots):
    width, height = size
    b.emulate_device(width, height, touch=True)
    b.clear_console()
    b.open(url)
    check(b.wait_for(page_cases.READY, 60), name + ": ready")
    text = b.evaluate("document.body.innerText")
    check("Tap to start" in text and "Enter" not in text and "F1" not in text,
          name + ": the start screen asks for a tap and names no keys")
    b.tap(width / 2, height / 2)
    check(b.wait_for("ambrelune.frameMs.length >= 5", 30), name + ": a tap starts the show")
    check(b.wait_for(page_cases.MUSIC_PLAYS % 0, 10), name + ": and its music")
    boxes = b.evaluate(BOXES)
    check(len(boxes["canvas"]) == 1 and fitted(boxes["canvas"][0], width, height),
          name + ": the picture whole and centred: %r" % boxes["canvas"])

    # A tap on the picture shows the strip, over the black beside it.
    b.tap(width / 2, height / 2)
    check(b.wait_for(STRIP_SHOWN, 5), name + ": a tap shows the strip")
    boxes = b.evaluate(BOXES)
    if shots:
        with open(os.path.join(shots, "strip-%s.png" % name.replace(" ", "-")), "wb") as f:
            f.write(b.screenshot())
    check(button_names(b) == ["Fullscreen", "End"], name + ": its buttons: %r" % button_names(b))
    inside = 0 <= boxes["strip"]["x"] and boxes["strip"]["x"] + boxes["strip"]["width"] <= width \
        and 0 <= boxes["strip"]["y"] and boxes["strip"]["y"] + boxes["strip"]["height"] <= height
    check(inside and apart(boxes["strip"], boxes["canvas"][0]),
          name + ": the strip beside the picture, on the page: %r" % boxes["strip"])

    if turned_to:
        frames = boxes["frames"]
        b.emulate_device(turned_to[0], turned_to[1], touch=True)
        check(b.wait_for("(r => Math.abs(r.width / r.height - 4 / 3) < 0.01 && r.height >= %d)"
                         "(document.querySelector('canvas').getBoundingClientRect())" % (turned_to[1] - 1), 5),
              name + ": turned, the picture fits again")
        turned = b.evaluate(BOXES)
        check(fitted(turned["canvas"][0], *turned_to) and turned["runs"] == 1 and turned["title"] == "ogl"
              and turned["frames"] > frames, name + ": turned, the show goes on: %r" % turned)
        b.emulate_device(width, height, touch=True)

    # Fullscreen as F1: fullscreen, and the show again from the start.
    b.tap(width / 2, height / 2)
    b.wait_for(STRIP_SHOWN, 5)
    b.tap(*centre_of(b, "#strip-fullscreen"))
    check(b.wait_for("!!document.fullscreenElement && document.title == 'Ambrelune'", 10),
          name + ": the strip's Fullscreen goes fullscreen and starts the show again")
    check(b.wait_for("document.getElementById('strip-fullscreen').getAttribute('aria-pressed') == 'true'", 5),
          name + ": the Fullscreen button shows it is on")
    check(b.wait_for(STRIP_GONE, STRIP_GONE_S), name + ": the strip is gone within %d s" % STRIP_GONE_S)
    b.tap(width / 2, height / 2)
    b.wait_for(STRIP_SHOWN, 5)
    b.tap(*centre_of(b, "#strip-end"))
    check(b.wait_for("ambrelune.state == 'ended' && !document.fullscreenElement", 10),
          name + ": the strip's End ends the show and leaves fullscreen")
    check(b.wait_for(STRIP_GONE, 2), name + ": no strip on the end screen")
    check(b.errors() == [], name + ": no console error: %r" % b.errors())


def case_no_fullscreen_api(b, url):
    name = "no Fullscreen API"
    b.emulate_device(390, 844, touch=True)
    script = b.call("Page.addScriptToEvaluateOnNewDocument", {"source": NO_FULLSCREEN_API})["identifier"]
    try:
        b.clear_console()
        b.open(url)
        check(b.wait_for(page_cases.READY, 60), name + ": ready")
        b.tap(195, 422)
        check(b.wait_for("ambrelune.frameMs.length >= 5", 30), name + ": a tap starts the show")
        for on in (True, False):
            check(b.wait_for(page_cases.MUSIC_PLAYS % 1.0, 10), name + ": the music plays")
            b.tap(195, 422)
            b.wait_for(STRIP_SHOWN, 5)
            b.tap(*centre_of(b, "#strip-fullscreen"))
            check(b.wait_for("document.documentElement.classList.contains('filled') == %s && !document.fullscreenElement"
                             " && document.title == 'Ambrelune' && document.querySelector('audio').currentTime < 1"
                             % ("true" if on else "false"), 10),
                  name + ": Fullscreen %s the page and starts the show again" % ("fills" if on else "no longer fills"))
        b.tap(195, 422)
        b.wait_for(STRIP_SHOWN, 5)
        b.tap(*centre_of(b, "#strip-end"))
        check(b.wait_for("ambrelune.state == 'ended' && !document.documentElement.classList.contains('filled')", 10),
              name + ": End ends the show")
        check(b.errors() == [], name + ": no console error: %r" % b.errors())
    finally:
        b.call("Page.removeScriptToEvaluateOnNewDocument", {"identifier": script})


def case_mouse(b, url):
    name = "mouse"
    b.emulate_device(640, 480, touch=False)
    b.clear_console()
    b.open(url)
    check(b.wait_for(page_cases.READY, 60), name + ": ready")
    text = b.evaluate("document.body.innerText")
    check("Click to start" in text and "F1" in text and "a tap shows" not in text,
          name + ": the start screen asks for a click and names the keys")
    b.click(320, 240)
    check(b.wait_for("ambrelune.frameMs.length >= 5", 30), name + ": a click starts the show")
    check(b.evaluate(STRIP_GONE), name + ": no strip after the click")
    b.move_mouse(100, 100)
    b.move_mouse(110, 104)
    check(b.wait_for(STRIP_SHOWN, 5), name + ": moving the mouse shows the strip")
    check(b.wait_for(STRIP_GONE, STRIP_GONE_S), name + ": and it is gone within %d s" % STRIP_GONE_S)
    b.press("Escape")
    check(b.wait_for("ambrelune.state == 'ended'", 10), name + ": Esc ends the show")

    b.emulate_device(390, 844, touch=True)
    b.open(url + "#t=4000")
    check(b.wait_for("window.ambrelune && ambrelune.state == 'held'", 60), "moment: held")
    b.tap(195, 422)
    b.pump(0.5)
    check(b.evaluate(STRIP_GONE), "moment: a tap shows no strip")
    check(b.errors() == [], "no console error: %r" % b.errors())


class OutOfTime(Exception):
    """Not a TimeoutError: the socket library would take that for its own."""


def out_of_time(signal_number, frame):
    raise OutOfTime("the test ran past %d s, waiting for %s" % (TIME_LIMIT_S, devtools.waiting_for))


def main(page_folder):
    signal.signal(signal.SIGALRM, out_of_time)
    signal.alarm(TIME_LIMIT_S)
    shots = os.environ.get("AMBRELUNE_SHOTS")
    server = StaticServer(page_folder)
    browser = Browser(640, 480)
    try:
        url = server.url + "ambrelune.html"
        for name, size, turned_to in DEVICES:
            case_device(browser, url, name, size, turned_to, shots)
        case_no_fullscreen_api(browser, url)
        case_mouse(browser, url)
    finally:
        browser.close()
        server.close()
    if page_cases.failures:
        sys.exit("%d check(s) failed" % len(page_cases.failures))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
