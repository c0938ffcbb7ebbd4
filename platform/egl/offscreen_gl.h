// A legacy OpenGL context without a display, for the capture tool, the
// build's mipmap-chain maker, the render tests and the benchmark: Mesa's
// surfaceless EGL platform with a pbuffer of the wanted size, 8-bit RGBA and
// a 16-bit depth request, as the show's window asks for.
#pragma once

#include <string>

// Makes a context of width x height current; false when EGL cannot give
// one, with the step that failed in *why when why is given.
bool OpenOffscreenGL(int width, int height, std::string* why = nullptr);
void CloseOffscreenGL();

// "renderer, GL version, N depth bits" of the current context.
std::string DescribeOffscreenGL();
