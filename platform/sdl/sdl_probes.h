// Internal to the SDL2 backend: looks at the display servers before SDL's
// video starts, each through a short connection of its own that is closed
// again. Nothing outside platform/sdl/ includes this.
#pragma once

// Null when the Wayland compositor named by the environment answers and
// offers what SDL's Wayland driver needs; otherwise why it cannot be used.
const char* SdlWaylandRefusal();

// True when the X server named by DISPLAY is Xwayland (its RandR outputs
// are named XWAYLAND...); false for any other server or none.
bool SdlXServerIsXwayland();
