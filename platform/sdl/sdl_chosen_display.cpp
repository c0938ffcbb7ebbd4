// SDL2 backend, the chosen display: UseDisplay of platform/displays.h, and
// what the window system reads of the choice (sdl_backend.h). SDL
// numbers its displays with the primary one first, as the desktop does.
// Kept apart from the counting (sdl_displays.cpp), which starts the video
// system: the start-up may read the choice without calling back into it.
#include <SDL.h>

#include "platform/displays.h"
#include "platform/sdl/sdl_backend.h"

namespace {

// The display asked for with UseDisplay; -1 for none.
struct ChosenDisplayState {
    int index = -1;
};
ChosenDisplayState chosen;

}  // namespace

void UseDisplay(int index) { chosen.index = index < 0 ? -1 : index; }

int SdlModeDisplay() { return chosen.index < 0 ? 0 : chosen.index; }

void SdlPlaceOnChosenDisplay(int* x, int* y) {
    SDL_Rect bounds;
    if (chosen.index < 0 || SDL_GetDisplayBounds(chosen.index, &bounds) != 0) return;
    // SDL puts a fullscreen window on the display that holds its position.
    *x += bounds.x;
    *y += bounds.y;
}
