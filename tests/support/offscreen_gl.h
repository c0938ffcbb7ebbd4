// A legacy OpenGL context without a display, for render tests and
// benchmarks: Mesa's surfaceless EGL platform with a pbuffer of the wanted
// size, 8-bit RGBA and a 16-bit depth request.
#pragma once

#include <string>

// Makes a context of width x height current; false when EGL cannot give one.
bool OpenOffscreenGL(int width, int height);
void CloseOffscreenGL();

// "renderer, GL version, N depth bits" of the current context.
std::string DescribeOffscreenGL();
