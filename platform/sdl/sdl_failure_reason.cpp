// SDL2 backend, why a step failed: the SDL call and SDL's own reason, one
// line on standard error as the step fails. The box that reports the
// failure comes after it, and may wait long for an answer.
#include <SDL.h>

#include <cstdio>

#include "platform/sdl/sdl_backend.h"

void SdlNoteFailure(const char* call) {
    std::fprintf(stderr, "ambrelune: %s: %s\n", call, SDL_GetError());
    std::fflush(stderr);
}
