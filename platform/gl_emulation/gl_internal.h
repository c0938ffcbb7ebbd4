// Internal to the GL emulation: what its files share. The GL 1.1 and GLU
// entry points (gl_*.cpp, glu_calls.cpp) keep the state of the one context
// (gl_context.h) and turn every primitive into triangles in clip space; the
// batch (gl_batch.cpp) collects them under one set of drawing state and
// hands them to WebGL (webgl_device.cpp) when that state changes, at a
// clear, at glFlush and at the buffer swap. Nothing outside
// platform/gl_emulation/ includes this but its tests.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/gl_emulation/gl_math.h"

// A colour component as GL keeps it: clamped to 0..1.
inline float Clamp01(float value) { return std::min(1.0f, std::max(0.0f, value)); }

// Bytes from one row of RGB pixels to the next in memory the scene hands
// over, each row padded to GL_UNPACK_ALIGNMENT.
inline size_t RgbRowBytes(int width, int alignment) {
    return (size_t(width) * 3 + alignment - 1) / alignment * alignment;
}

// One corner of a triangle as the shaders take it.
struct BatchVertex {
    float x, y, z, w;  // clip space
    float r, g, b, a;  // the current colour, clamped to 0..1
    float s, t;        // texture coordinate
};

// The state a triangle is drawn with. Triangles of equal state go to WebGL
// in one draw call.
struct DrawState {
    uint32_t texture;  // the device's texture, 0 for untextured
    bool blend;
    uint32_t blendSource, blendDestination;
    bool depthTest;
    uint32_t depthFunction;
    bool scissorTest;
    int32_t scissorBox[4];
    int32_t viewport[4];
};

// --- switches and values (gl_state.cpp) ----------------------------------------
// The state the next primitive is drawn with.
void CurrentDrawState(DrawState* state);

// --- matrices (gl_matrices.cpp) ---------------------------------------------
// projection x model-view, recomputed when either changed.
const GlMatrix& ModelViewProjection();

// --- textures (gl_textures.cpp) ---------------------------------------------
// The device texture to sample for the bound texture, 0 when it cannot be
// sampled (no image, or mipmap levels missing for its filter): GL then
// draws as if texturing were off.
uint32_t BoundSampleableTexture();
// The largest texture side.
int MaxTextureSize();
// Row alignment of images the show hands over (glPixelStorei).
int UnpackAlignment();
// An image for one level of the bound texture: width x height, red, green,
// blue, rows packed, or null for a level of undefined content; power-of-two
// sides.
void StoreBoundTextureLevel(int level, int width, int height, const unsigned char* rgb);

// --- the batch (gl_batch.cpp) -----------------------------------------------
// Room for one more triangle under this state: the batch is handed on
// first if its state differs or it is full.
BatchVertex* AddTriangle(const DrawState& state);
// Hands the collected triangles to the device.
void FlushBatch();
// While set, nothing reaches the device: frames whose pictures nobody sees
// (those before a held moment) cost only the show's own arithmetic.
void DiscardDrawing(bool discard);
bool DrawingDiscarded();
