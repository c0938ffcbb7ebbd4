// The capture's rendering context: a legacy OpenGL context without a
// display, on Mesa's surfaceless EGL platform, drawing into a pbuffer of
// the capture's size with 8-bit RGBA and a 16-bit depth request, as the
// show's window asks for.
#pragma once

#include <string>

// Makes the context current; on failure returns false and says why in *why.
bool OpenOffscreenContext(int width, int height, std::string* why);
void CloseOffscreenContext();
