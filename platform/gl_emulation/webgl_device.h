// The WebGL 1 side of the GL emulation: two shader programs of our
// own (coloured, and coloured times a texture), one vertex buffer, the
// textures, and the drawing state applied only where it changed. Works on
// the WebGL context that is current. GL 1.1 and WebGL share the numbers of
// every enum passed here (blend factors, depth functions, filters).
#pragma once

#include <cstdint>

#include "platform/gl_emulation/gl_internal.h"

// Builds the programs and the buffer in the current context; false when
// WebGL refuses them.
bool StartDevice();
// Forgets them (the context goes with its window).
void StopDevice();

int DeviceMaxTextureSize();
uint32_t CreateDeviceTexture();
// One mipmap level: width x height, red, green, blue, rows packed (null:
// room for the level, its content undefined).
void SetDeviceTextureLevel(uint32_t texture, int level, int width, int height, const unsigned char* rgb);
// Copies width x height pixels of the canvas from (x, y) into the level
// at (xOffset, yOffset).
void CopyToDeviceTexture(uint32_t texture, int level, int xOffset, int yOffset, int x, int y, int width,
                         int height);
void SetDeviceTextureFilters(uint32_t texture, uint32_t minFilter, uint32_t magFilter);

void DrawDeviceTriangles(const DrawState& state, const BatchVertex* vertices, int vertexCount);
// glClear: colour and/or depth, within the scissor box when the test is on.
void ClearDevice(bool colour, bool depth, const float clearColour[4], float clearDepth, bool scissorTest,
                 const int32_t scissorBox[4]);
