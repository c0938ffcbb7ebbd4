// Internal to the SDL2 backend: one SDL window reused for the whole run where
// destroying a window is not safe. Nothing outside platform/sdl/ includes
// this.
//
// SDL 2.26 on Wayland never releases the decorations (libdecor's frame) of
// a window it destroys, and the frame keeps the destroyed window's data:
// the compositor's next configure of the old toplevel (sent as soon as a
// new window takes the focus) reaches SDL through libdecor and crashes it.
// So there the window the shell destroys is only set aside, and the next
// window the shell creates is that same one, given its new title, size and
// fullscreen state.
#pragma once

#include <SDL.h>

// Sets the window aside instead of destroying it.
void SdlSetWindowAside(SDL_Window* window);

// The window set aside, reshaped as SDL_CreateWindow would make it with
// these flags (fullscreen on the desktop, borderless, resizable) and size;
// null when none is set aside.
SDL_Window* SdlReuseWindowSetAside(const char* title, int width, int height, Uint32 flags);
