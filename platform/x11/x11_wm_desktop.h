// The desktop as the X11 window manager sees it, so that a window made
// after the desktop mode comes back is placed by a window manager that
// knows it is back. Xlib alone: no SDL call.
//
// The X server changes the mode at once, but a window manager may take in
// the new screen later than the requests that follow it: KWin 5.27
// manages a window mapped after a RandR change before it takes the change
// in (tens to hundreds of milliseconds later), places it against the
// show's small screen, where 800 x 600 is "too large", and maximises it. A window manager
// that has taken in a screen change writes the desktop's size to the root
// window's _NET_DESKTOP_GEOMETRY (EWMH); KWin writes it on every change of
// its monitors, even when the size it states stays the same (a monitor
// shrunk inside a larger desktop). So: if the window manager wrote it
// after the switch, wait until it has written it after the switch back.
#pragma once

struct _XDisplay;  // Xlib's Display

// Before a fullscreen window switches the mode: starts watching the
// window manager's writes, on a connection of its own to the display of
// the given one.
void X11NoteWmDesktop(_XDisplay* display);

// Before a window is made after the desktop mode came back (F1): when the
// window manager followed the switch, waits until it has followed the
// switch back too, for a bounded time (a window manager that never does
// only costs that time). Returns at once where nothing was noted or the
// window manager showed no sign. Where no window follows (Esc, the end of
// the show) nothing needs to wait.
void X11AwaitWmDesktop();
