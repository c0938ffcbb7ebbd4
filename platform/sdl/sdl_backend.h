// Internal to the SDL2 backend: what its files share with each other.
// Nothing outside platform/sdl/ includes this.
#pragma once

// Starts SDL's video, event and timer parts once; false when there is no
// real display to show a window on (SDL would fall back to an invisible
// driver), then and on every later call. Also starts the guardian and arms
// the clean-up for every way out of the process.
bool SdlStartVideo();

// Says why an SDL call failed, at once: the call's name and SDL_GetError(),
// one line on standard error, before the box that reports the failure.
void SdlNoteFailure(const char* call);

// The display's server has gone (the X server, the Wayland compositor):
// "ERROR: Lost The Display." and status 1 at once, or the pending quit
// signal's end. Async-signal-safe.
[[noreturn]] void SdlDisplayLost();

// Notes SDL's connection to the Wayland compositor of a window
// (sdl_wayland_watch.cpp); nothing for a window on X11.
struct SDL_Window;
void SdlWatchWaylandWindow(SDL_Window* window);
// Ends the show as SdlDisplayLost does when that connection has broken.
void SdlCheckWaylandDisplay();

// The quit signal (SIGINT, SIGTERM, SIGHUP) that arrived, or 0.
int SdlPendingQuitSignal();

// Registers what must be undone on every way out of the process (the
// screen mode, the sound output). Clean-ups run in the order they were
// first registered; registering one again changes nothing. The lifetime
// code runs them and knows nothing else of the parts that registered them.
void SdlAtExit(void (*cleanUp)());

// Starts opening the sound output (sdl_sound.cpp) on its own thread, at
// the rate the show asks for, so that the wait of the show's start for it
// runs beside the making of the window: the window class's registration
// calls it.
void SdlSoundStartEarly();

// Whether SDL's audio part may still be in use by the sound output's own
// thread (sdl_sound.cpp), which from now on starts nothing new: shutting
// SDL's audio down would then wait on the sound server.
bool SdlSoundOutputHeld();

// Every registered clean-up, then SDL itself: safe to call more than once.
void SdlShutdownEverything();

// The display that UseDisplay chose (platform/displays.h,
// sdl_chosen_display.cpp), whose modes are offered: without a choice, the
// first.
int SdlModeDisplay();
// Moves a window position in the window system's coordinates to the same
// place relative to the chosen display's top-left corner; leaves it alone
// when no display was chosen.
void SdlPlaceOnChosenDisplay(int* x, int* y);
