// Internal to the SDL2 backend: the renderer's copy of the frame into a
// texture compiled on a thread of the backend while SDL shows the window
// (and waits for a window manager to confirm a fullscreen one). Nothing outside platform/sdl/ includes
// this.
#pragma once

#include <SDL.h>

// Hands `context`, current on the calling thread, to a thread that copies
// one pixel of the window's frame into a scratch texture of 8 bits per
// channel, as the kept layers do (Mesa's llvmpipe compiles that copy on
// first use: some 50 ms of CPU). False, with the context current here as
// before, when no thread could be started.
bool SdlStartCopyWarmUp(SDL_Window* window, SDL_GLContext context);

// Waits for that thread and makes `context` current on the calling thread
// again.
void SdlFinishCopyWarmUp(SDL_Window* window, SDL_GLContext context);
