// SDL2 backend, the reused window: the same SDL window made again for the
// shell, as sdl_reused_window.h explains. The order of the changes is the
// one that leaves the compositor no state in between that it would refuse:
// out of fullscreen before the size and frame change, into it after.
#include "platform/sdl/sdl_reused_window.h"

namespace {

// The window reused for the shell's next one, if any.
struct ReusedWindowState {
    SDL_Window* window = nullptr;
};
ReusedWindowState reused;

}  // namespace

void SdlSetWindowAside(SDL_Window* window) { reused.window = window; }

SDL_Window* SdlReuseWindowSetAside(const char* title, int width, int height, Uint32 flags) {
    SDL_Window* window = reused.window;
    if (!window) return nullptr;
    reused = ReusedWindowState{};
    SDL_SetWindowTitle(window, title);
    if ((flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP) {
        SDL_SetWindowResizable(window, SDL_FALSE);
        SDL_SetWindowSize(window, width, height);
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return window;
    }
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowBordered(window, (flags & SDL_WINDOW_BORDERLESS) ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowResizable(window, (flags & SDL_WINDOW_RESIZABLE) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowSize(window, width, height);
    return window;
}
