// SDL2 backend, why a step failed: the SDL call and SDL's own reason, kept
// from the failure until the message box that reports it, then one line on
// standard error after the box's fixed text.
#include <SDL.h>

#include <cstdio>

#include "platform/sdl/sdl_backend.h"

namespace {

char failureReason[512];

}  // namespace

void SdlNoteFailure(const char* call) {
    std::snprintf(failureReason, sizeof failureReason, "%s: %s", call, SDL_GetError());
}

void SdlTellFailure() {
    if (failureReason[0] == '\0') return;
    std::fprintf(stderr, "ambrelune: %s\n", failureReason);
    failureReason[0] = '\0';
}
