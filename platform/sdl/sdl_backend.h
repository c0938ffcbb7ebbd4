// Internal to the SDL2 backend: what its files share with each other.
// Nothing outside platform/sdl/ includes this.
#pragma once

// Starts SDL's video, event and timer parts once; false when there is no
// real display to show a window on (SDL would fall back to an invisible
// driver). Also arms the clean-up for every way out of the process.
bool SdlStartVideo();

// Puts the desktop display mode back if a fullscreen window changed it.
void SdlRestoreDesktopMode();

// Closes the audio device if it is open.
void SdlCloseAudio();

// Everything above, then SDL itself: safe to call more than once.
void SdlShutdownEverything();
