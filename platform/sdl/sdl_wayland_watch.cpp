// SDL2 backend: a Wayland compositor that goes away ends the show as a
// lost X server does (sdl_lifetime.cpp), at once, with the same message
// and status. SDL sees the broken connection when it pumps events, and
// would only post a quit event the show has no use for, while every later
// frame is drawn into nothing.
#include <SDL.h>
#include <SDL_syswm.h>
#include <wayland-client.h>

#include "platform/sdl/sdl_backend.h"

namespace {

struct WaylandWatch {
    wl_display* display;  // SDL's connection to the compositor, once a window has shown it
};

WaylandWatch watch = {};

}  // namespace

void SdlWatchWaylandWindow(SDL_Window* window) {
    if (watch.display) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_WAYLAND)
        watch.display = info.info.wl.display;
}

void SdlCheckWaylandDisplay() {
    if (watch.display && wl_display_get_error(watch.display) != 0) SdlDisplayLost();
}
