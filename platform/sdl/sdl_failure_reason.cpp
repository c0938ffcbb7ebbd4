// SDL2 backend, why a step failed: the SDL call and SDL's own reason, kept
// from the failure until the message box that reports it, then one line on
// standard error after the box's fixed text.
#include <SDL.h>

#include <cstdio>

#include "platform/sdl/sdl_backend.h"

namespace {

// The reason noted and not yet told.
struct FailureState {
    char reason[512] = "";
};
FailureState failure;

}  // namespace

void SdlNoteFailure(const char* call) {
    std::snprintf(failure.reason, sizeof failure.reason, "%s: %s", call, SDL_GetError());
}

void SdlTellFailure() {
    if (failure.reason[0] == '\0') return;
    std::fprintf(stderr, "ambrelune: %s\n", failure.reason);
    failure = FailureState{};
}
