// Internal to the GL emulation: its one context, every value that its GL 1.1
// and GLU calls and its WebGL device keep between calls, in one struct whose
// default values are a new context's (ResetGlContext sets them all at once).
// Scratch space that holds nothing between calls (the batch's vertices, the
// rows of a picture being uploaded) is kept apart, in the files that fill it.
#pragma once

#include <GL/gl.h>

#include <cstdint>

#include "platform/gl_emulation/gl_internal.h"

constexpr int kMatrixStackDepth = 32;  // GL promises 32 model-view and 2 projection levels
constexpr int kMaxTextureNames = 64;   // the show uses 8 per context
constexpr int kMaxTextureLevels = 16;  // sides up to 32768

// --- switches and values (gl_state.cpp) -----------------------------------------
struct SwitchState {
    bool texturing = false, blending = false, depthTesting = false, scissorTesting = false;
    uint32_t blendSource = GL_ONE, blendDestination = GL_ZERO;
    uint32_t depthFunction = GL_LESS;
    int32_t viewport[4] = {};
    int32_t scissorBox[4] = {};
    float clearColour[4] = {};
    float clearDepth = 1.0f;
};

// --- matrices (gl_matrices.cpp) ---------------------------------------------------
struct MatrixStack {
    GlMatrix levels[kMatrixStackDepth] = {kIdentityMatrix};
    int top = 0;
};

struct MatrixState {
    MatrixStack modelView, projection;
    bool projectionMode = false;         // glMatrixMode: the stack that calls change
    GlMatrix product = kIdentityMatrix;  // projection x model-view
    bool productStale = true;
};

// --- vertices (gl_vertices.cpp) ---------------------------------------------------
struct ClientArray {
    bool enabled = false;
    int size = 4;
    int stride = 0;  // bytes
    const unsigned char* pointer = nullptr;
};

struct VertexState {
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float texCoord[2] = {};
    // The primitive being assembled.
    bool insideBegin = false;
    uint32_t primitive = GL_TRIANGLES;
    DrawState primitiveState = {};
    BatchVertex held[3] = {};  // the vertices a later triangle still needs
    int vertexCount = 0;       // vertices of this primitive so far
    ClientArray vertexArray, texCoordArray;
};

// --- textures (gl_textures.cpp) ---------------------------------------------------
struct TextureObject {
    bool named = false;
    uint32_t device = 0;                                                // 0 until the first image
    int width[kMaxTextureLevels] = {}, height[kMaxTextureLevels] = {};  // 0: no image at that level
    uint32_t minFilter = GL_NEAREST_MIPMAP_LINEAR, magFilter = GL_LINEAR;
};

struct TextureState {
    TextureObject objects[kMaxTextureNames] = {};
    uint32_t bound = 0;
    int unpackAlignment = 4;
};

// --- the batch (gl_batch.cpp) -------------------------------------------------------
struct BatchState {
    int triangleCount = 0;
    DrawState state = {};
    bool discarding = false;
};

// --- the WebGL device (webgl_device.cpp) ---------------------------------------------
// What WebGL has been told, so that only changes are sent.
struct AppliedState {
    bool known = false;
    uint32_t program = 0;
    uint32_t texture = 0;
    bool blend = false;
    uint32_t blendSource = 0, blendDestination = 0;
    bool depthTest = false;
    uint32_t depthFunction = 0;
    bool scissorTest = false;
    int32_t scissorBox[4] = {};
    int32_t viewport[4] = {};
};

struct DeviceState {
    uint32_t plainProgram = 0, texturedProgram = 0;  // 0: not started, or refused
    uint32_t vertexBuffer = 0;
    AppliedState applied;
};

struct GlContext {
    SwitchState switches;
    MatrixState matrices;
    VertexState vertices;
    TextureState textures;
    BatchState batch;
    DeviceState device;
};

// The one context (gl_context.cpp).
extern GlContext currentGl;

// Every value back to a new context's, for a window of width x height.
void ResetGlContext(int width, int height);
