// The desktop as the X11 window manager sees it: its writes
// of _NET_DESKTOP_GEOMETRY watched from a mode switch to the switch back
// (x11_wm_desktop.h). The watching has an X connection of its own: SDL
// reads every event of its own connection, and selecting property events
// on the root window there would replace the ones SDL asked for. Root
// property events are selected from a switch until the next window is
// made; after the last switch back nothing reads them any more, and the
// process ends.
#include "platform/x11/x11_wm_desktop.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdint>
#include <poll.h>
#include <time.h>

namespace {

// Long enough for KWin on a loaded machine without a GPU (up to half a
// second measured), short enough that a window manager that stops
// answering delays F1 only noticeably, not for good.
const long kWaitLimitMs = 1500;

struct WmDesktopWatch {
    Display* watcher = nullptr;  // opened at the first switch, kept for the run
    bool watcherTried = false;
    Atom desktopGeometry = None;
    bool noted = false;  // watching since a switch
};

WmDesktopWatch watch;

long NowMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// Whether server time `time` is at or after `since`; X time wraps every 49 days.
bool NotBefore(Time time, Time since) { return (int32_t)(uint32_t)(time - since) >= 0; }

// Takes every queued event; tells whether the window manager wrote the
// property before `restored` (it follows switches) and at or after it
// (it has followed the switch back).
void TakeWrites(Time restored, bool* before, bool* after) {
    while (XPending(watch.watcher)) {
        XEvent event;
        XNextEvent(watch.watcher, &event);
        if (event.type != PropertyNotify || event.xproperty.atom != watch.desktopGeometry) continue;
        if (NotBefore(event.xproperty.time, restored)) *after = true;
        else *before = true;
    }
}

}  // namespace

void X11NoteWmDesktop(Display* display) {
    watch.noted = false;
    if (!display) return;
    if (!watch.watcherTried) {
        watch.watcherTried = true;
        watch.watcher = XOpenDisplay(DisplayString(display));
        if (watch.watcher) watch.desktopGeometry = XInternAtom(watch.watcher, "_NET_DESKTOP_GEOMETRY", False);
    }
    if (!watch.watcher) return;
    XSelectInput(watch.watcher, DefaultRootWindow(watch.watcher), PropertyChangeMask);
    XSync(watch.watcher, True);  // from here on: writes since the switch
    watch.noted = true;
}

void X11AwaitWmDesktop() {
    if (!watch.noted) return;
    watch.noted = false;
    Window root = DefaultRootWindow(watch.watcher);
    // The server's time of the last mode setting: the switch back.
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(watch.watcher, root);
    if (!resources) return;
    const Time restored = resources->timestamp;
    XRRFreeScreenResources(resources);

    const long start = NowMs();
    bool followedSwitch = false, followedBack = false;
    XSync(watch.watcher, False);
    TakeWrites(restored, &followedSwitch, &followedBack);
    while (followedSwitch && !followedBack) {
        long waited = NowMs() - start;
        if (waited >= kWaitLimitMs) break;
        pollfd readable = {ConnectionNumber(watch.watcher), POLLIN, 0};
        poll(&readable, 1, (int)(kWaitLimitMs - waited));
        TakeWrites(restored, &followedSwitch, &followedBack);
    }
    XSelectInput(watch.watcher, root, NoEventMask);
    XSync(watch.watcher, True);
}
