// OpenGL 1.1 and the GLU calls the show makes, emulated over WebGL 1: what
// its host (the web backend's window system, and the native tests) calls
// besides the GL and GLU entry points themselves. There is one context; the
// WebGL one it draws into must be current while these and GL calls run.
#pragma once

// A new context: WebGL's programs and buffer made in the current WebGL
// context, and every piece of GL 1.1 state at its start value, the viewport
// and scissor box those of a window of width x height. False when WebGL
// refuses the programs; GL calls then draw nothing.
bool StartGlContext(int width, int height);
// The context goes (its WebGL context goes with its window): what was drawn
// is handed to WebGL first.
void StopGlContext();
// Hands what was drawn to WebGL: before a buffer swap, or before another
// context becomes current.
void FlushGlDrawing();
// While set, nothing reaches WebGL: frames whose pictures nobody sees cost
// only the show's own arithmetic.
void DiscardGlDrawing(bool discard);
