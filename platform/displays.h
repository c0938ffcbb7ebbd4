// The desktop's displays, numbered from 0 as the desktop numbers its
// screens (the primary one first): how many there are, and which one the
// show's display modes and windows go to. Backends: sdl/sdl_displays.cpp
// and sdl/sdl_chosen_display.cpp, win32/win32_displays.cpp,
// web/web_displays.cpp, and double/recording_double.cpp for the tests.
#pragma once

// From now on, display modes are asked of that display and windows open
// from its top-left corner. Without a call, modes and windows go where
// they always went: to the first display and the window system's own
// coordinates. Call it before the window system starts.
void UseDisplay(int index);

// How many displays the desktop has; -1 when the window system cannot be
// reached at all. Starts the window system, but makes no window and
// changes no mode.
int CountDisplays();
