// The show's drawing set-up in an offscreen context, shared by the render
// tests and the benchmark: the window's projection, the fixed state that
// start-up sets, one frame drawn as the director draws it, synthetic
// textures and pixel read-back.
#pragma once

#include <GL/gl.h>

#include <string>
#include <vector>

#include "scene/director.h"

// Opens an offscreen context of width x height and sets the projection and
// the fixed state as the show's window and start-up do. False without GL.
bool OpenShowContext(int width, int height);

// The five phases of the timeline, 0-based; names "phase1" to "phase5".
constexpr int kShowPhaseCount = kScenePhaseCount;
std::string ShowPhaseName(int phase);

// One frame of a phase (0-based) as the director draws it: clear, identity,
// the phase's two routines, the tunnel, the bars.
void DrawShowFrame(int phase);

// A mipmapped RGB texture built as the loader builds its slots; rgb holds
// width x height pixels, bottom row first, 3 bytes each, no row padding.
GLuint MakeRgbTexture(int width, int height, const std::vector<unsigned char>& rgb);
// A width x height texture of one colour.
GLuint MakeSolidTexture(int width, int height, unsigned char r, unsigned char g, unsigned char b);

// The colour buffer, bottom row first, 3 bytes per pixel.
struct Frame {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const { return &rgb[3 * (size_t(y) * width + x)]; }
};
Frame ReadFrame(int width, int height);

// Writes the frame as a binary PPM (top row first, as viewed).
bool WritePpm(const Frame& frame, const std::string& path);
