// The context's switches and values: capabilities, blending, depth,
// viewport, scissor, clearing, and the queries the scene makes of them.
#include <GL/gl.h>

#include <algorithm>
#include <cstring>

#include "platform/web/gl_internal.h"
#include "platform/web/webgl_device.h"

namespace {

bool texturing = false;
bool blending = false;
bool depthTesting = false;
bool scissorTesting = false;
GLenum blendSource = GL_ONE, blendDestination = GL_ZERO;
GLenum depthFunction = GL_LESS;
GLint viewport[4];
GLint scissorBox[4];
float clearColour[4];
float clearDepth = 1.0f;

bool* Capability(GLenum cap) {
    switch (cap) {
        case GL_TEXTURE_2D: return &texturing;
        case GL_BLEND: return &blending;
        case GL_DEPTH_TEST: return &depthTesting;
        case GL_SCISSOR_TEST: return &scissorTesting;
    }
    return nullptr;  // the others this GL does not draw with
}

}  // namespace

void ResetGlState(int width, int height) {
    texturing = blending = depthTesting = scissorTesting = false;
    blendSource = GL_ONE;
    blendDestination = GL_ZERO;
    depthFunction = GL_LESS;
    viewport[0] = viewport[1] = 0;
    viewport[2] = width;
    viewport[3] = height;
    std::memcpy(scissorBox, viewport, sizeof scissorBox);
    std::fill(clearColour, clearColour + 4, 0.0f);
    clearDepth = 1.0f;
    ResetMatrixStacks();
    ResetVertexState();
    ResetTextures();
}

void CurrentDrawState(DrawState* state) {
    state->texture = texturing ? BoundSampleableTexture() : 0;
    state->blend = blending;
    state->blendSource = blendSource;
    state->blendDestination = blendDestination;
    state->depthTest = depthTesting;
    state->depthFunction = depthFunction;
    state->scissorTest = scissorTesting;
    std::memcpy(state->scissorBox, scissorBox, sizeof scissorBox);
    std::memcpy(state->viewport, viewport, sizeof viewport);
}

void ReadClearColour(float colour[4]) { std::memcpy(colour, clearColour, sizeof clearColour); }

void glEnable(GLenum cap) {
    if (bool* flag = Capability(cap)) *flag = true;
}

void glDisable(GLenum cap) {
    if (bool* flag = Capability(cap)) *flag = false;
}

GLboolean glIsEnabled(GLenum cap) {
    const bool* flag = Capability(cap);
    return flag && *flag ? GL_TRUE : GL_FALSE;
}

void glBlendFunc(GLenum source, GLenum destination) {
    blendSource = source;
    blendDestination = destination;
}

void glDepthFunc(GLenum function) { depthFunction = function; }

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (width < 0 || height < 0) return;
    viewport[0] = x;
    viewport[1] = y;
    viewport[2] = width;
    viewport[3] = height;
}

void glScissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (width < 0 || height < 0) return;
    scissorBox[0] = x;
    scissorBox[1] = y;
    scissorBox[2] = width;
    scissorBox[3] = height;
}

void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) {
    clearColour[0] = Clamp01(red);
    clearColour[1] = Clamp01(green);
    clearColour[2] = Clamp01(blue);
    clearColour[3] = Clamp01(alpha);
}

void glClearDepth(GLclampd depth) { clearDepth = Clamp01(float(depth)); }

void glClear(GLbitfield mask) {
    // What was drawn before the clear goes first.
    FlushBatch();
    if (DrawingDiscarded()) return;
    const bool colour = (mask & GL_COLOR_BUFFER_BIT) != 0, depth = (mask & GL_DEPTH_BUFFER_BIT) != 0;
    if (colour || depth) ClearDevice(colour, depth, clearColour, clearDepth, scissorTesting, scissorBox);
}

void glFlush() { FlushBatch(); }

// Smooth shading is the only kind the shaders do; perspective-correct
// texturing the only kind WebGL does.
void glShadeModel(GLenum) {}
void glHint(GLenum, GLenum) {}

void glGetIntegerv(GLenum name, GLint* values) {
    switch (name) {
        case GL_VIEWPORT: std::memcpy(values, viewport, sizeof viewport); break;
        case GL_SCISSOR_BOX: std::memcpy(values, scissorBox, sizeof scissorBox); break;
        case GL_MAX_TEXTURE_SIZE: values[0] = MaxTextureSize(); break;
    }
}
