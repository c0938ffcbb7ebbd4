// Internal to the SDL2 backend: the desktop as the X11 window manager sees
// it, so that a window made after the desktop mode comes back is placed by
// a window manager that knows it is back. Nothing outside platform/sdl/
// includes this.
//
// The X server changes the mode at once, but a window manager may take in
// the new screen later than the requests that follow it: KWin 5.27
// gathers RandR changes and applies them after a pause, and a window
// mapped meanwhile is placed against the show's small screen, where an
// 800 x 600 window is "too large" and gets maximised. The window manager
// states its view of the desktop in _NET_DESKTOP_GEOMETRY (EWMH); the size
// it states before the switch is the one it states again once it has
// taken the desktop mode back in.
#pragma once

#include <SDL.h>

// Before a fullscreen window switches the mode: notes the window
// manager's desktop size. Nothing on other video drivers or without an
// EWMH window manager.
void SdlNoteWmDesktop(SDL_Window* window);

// After the desktop mode is back: waits until the window manager states
// the noted size again, for a bounded time (a window manager that never
// does only costs that time). Returns at once where nothing was noted or
// nothing has to change.
void SdlAwaitWmDesktop(SDL_Window* window);
