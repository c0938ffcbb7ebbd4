// The show's window and its OpenGL rendering context: creation in a
// display mode, and teardown. The projection is the scene's (scene/projection.h).
#pragma once

#include "platform/win_defs.h"

extern bool fullscreenMode;
extern HINSTANCE sceneInstance;
extern HWND sceneWindow;
extern HDC sceneDC;
extern HGLRC sceneRC;

bool CreateSceneWindow(const char* title, int width, int height, int bits, bool fullscreen);
void DestroySceneWindow();

// Puts fullscreenMode and the handles back to program start (for tests).
void ResetSceneWindow();
