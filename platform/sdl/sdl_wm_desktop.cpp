// SDL2 backend, the desktop as the X11 window manager sees it: noted
// before a mode switch, awaited after the desktop mode is back
// (sdl_wm_desktop.h). The property is read again every few milliseconds:
// selecting property events on the root window would replace the ones SDL
// asked for on its connection.
#include "platform/sdl/sdl_wm_desktop.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Long enough for KWin on a loaded machine without a GPU (up to half a
// second measured), short enough that a window manager that never states
// the old size again delays F1 and Esc only noticeably, not for good.
const Uint64 kWaitLimitMs = 1500;
const Uint32 kReadEveryMs = 4;

bool noted = false;
long notedWidth = 0, notedHeight = 0;

Display* X11DisplayOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
}

// The root window's _NET_DESKTOP_GEOMETRY; false when no window manager states one.
bool ReadDesktopGeometry(Display* display, long* width, long* height) {
    Atom property = XInternAtom(display, "_NET_DESKTOP_GEOMETRY", True);
    if (property == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 2, False, XA_CARDINAL, &type,
                                    &format, &count, &after, &data);
    bool stated = status == Success && type == XA_CARDINAL && format == 32 && count == 2;
    if (stated) {
        // Xlib hands 32-bit items over as longs.
        const long* size = reinterpret_cast<const long*>(data);
        *width = size[0];
        *height = size[1];
    }
    if (data) XFree(data);
    return stated;
}

}  // namespace

void SdlNoteWmDesktop(SDL_Window* window) {
    Display* display = X11DisplayOf(window);
    noted = display && ReadDesktopGeometry(display, &notedWidth, &notedHeight);
}

void SdlAwaitWmDesktop(SDL_Window* window) {
    if (!noted) return;
    noted = false;
    Display* display = X11DisplayOf(window);
    if (!display) return;
    const Uint64 start = SDL_GetTicks64();
    long width = 0, height = 0;
    while (ReadDesktopGeometry(display, &width, &height) && (width != notedWidth || height != notedHeight) &&
           SDL_GetTicks64() - start < kWaitLimitMs) {
        SDL_Delay(kReadEveryMs);
    }
}
