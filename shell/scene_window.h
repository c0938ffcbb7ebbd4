// The show's window and its OpenGL rendering context: creation in a
// display mode, and teardown. The projection is the scene's (scene/projection.h).
#pragma once

#include "shell/shell_state.h"

// Make and unmake the window, its device and rendering contexts in
// shellState.
bool CreateSceneWindow(const char* title, int width, int height, int bits, bool fullscreen);
void DestroySceneWindow();
