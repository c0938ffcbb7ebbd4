// SDL2 backend, CountDisplays of platform/displays.h: the displays SDL's
// video system sees once it has started the way the show starts it.
#include <SDL.h>

#include "platform/displays.h"
#include "platform/sdl/sdl_backend.h"

int CountDisplays() {
    // The same start as the window class's: the guardian first, then video.
    if (!SdlStartVideo()) return -1;
    int count = SDL_GetNumVideoDisplays();
    return count < 0 ? -1 : count;
}
