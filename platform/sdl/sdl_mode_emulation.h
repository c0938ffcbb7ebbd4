// Internal to the SDL2 backend: a display mode shown without switching the
// screen. The scene draws into an offscreen picture of the mode's size; at
// each buffer swap the picture is scaled uniformly onto the window (which
// covers the output), centred, with black around it. Nothing outside
// platform/sdl/ includes this.
#pragma once

#include <SDL.h>

// On the current context: makes the offscreen picture of width x height
// and directs the drawing into it. False, with nothing changed, when the
// context offers no framebuffer objects.
bool SdlEmulationStart(int width, int height);

// True between a successful start and SdlEmulationForget.
bool SdlEmulationActive();

// Scales the picture onto the window's drawable, presents it, and directs
// the drawing into the picture again.
void SdlEmulationPresent(SDL_Window* window);

// The context that held the picture is gone (its objects went with it).
void SdlEmulationForget();
