// The context's switches and values: capabilities, blending, depth,
// viewport, scissor, clearing, and the queries the scene makes of them.
#include <GL/gl.h>

#include <algorithm>
#include <cstring>

#include "platform/gl_emulation/gl_context.h"
#include "platform/gl_emulation/gl_internal.h"
#include "platform/gl_emulation/webgl_device.h"

namespace {

// Records the drawing switches and values in the context without telling WebGL of them.
// CurrentDrawState copies them for a primitive, and the batch compares that copy with its own, so
// the setters need no flush: triangles already collected keep the state they were given. Clearing
// is different, since it acts on the canvas at once and must first empty the batch. The queries
// answer from the same record.
SwitchState& switches = currentGl.switches;

// Enabling, disabling and querying share this one mapping. A null result makes the first two do
// nothing and glIsEnabled answer GL_FALSE.
bool* Capability(GLenum cap) {
    switch (cap) {
        case GL_TEXTURE_2D: return &switches.texturing;
        case GL_BLEND: return &switches.blending;
        case GL_DEPTH_TEST: return &switches.depthTesting;
        case GL_SCISSOR_TEST: return &switches.scissorTesting;
    }
    return nullptr;  // the others this GL does not draw with
}

}  // namespace

void CurrentDrawState(DrawState* state) {
    // Texture 0 stands both for texturing switched off and for a texture that cannot be sampled,
    // so triangles of either kind can share a batch.
    state->texture = switches.texturing ? BoundSampleableTexture() : 0;
    state->blend = switches.blending;
    // Copied even while blending is off; the batch's comparison ignores the factors then, so
    // changing them does not split a batch.
    state->blendSource = switches.blendSource;
    state->blendDestination = switches.blendDestination;
    state->depthTest = switches.depthTesting;
    state->depthFunction = switches.depthFunction;
    state->scissorTest = switches.scissorTesting;
    std::memcpy(state->scissorBox, switches.scissorBox, sizeof state->scissorBox);
    std::memcpy(state->viewport, switches.viewport, sizeof state->viewport);
}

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
    switches.blendSource = source;
    switches.blendDestination = destination;
}

void glDepthFunc(GLenum function) { switches.depthFunction = function; }

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    // A negative size drops the whole call, as a GL error does, and the earlier rectangle stays,
    // its origin included.
    if (width < 0 || height < 0) return;
    switches.viewport[0] = x;
    switches.viewport[1] = y;
    switches.viewport[2] = width;
    switches.viewport[3] = height;
}

void glScissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (width < 0 || height < 0) return;
    switches.scissorBox[0] = x;
    switches.scissorBox[1] = y;
    switches.scissorBox[2] = width;
    switches.scissorBox[3] = height;
}

void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) {
    // Clamped when stored, so that glGetFloatv returns the value in use: 1.5 reads back as 1.
    switches.clearColour[0] = Clamp01(red);
    switches.clearColour[1] = Clamp01(green);
    switches.clearColour[2] = Clamp01(blue);
    switches.clearColour[3] = Clamp01(alpha);
}

void glClearDepth(GLclampd depth) { switches.clearDepth = Clamp01(float(depth)); }

void glClear(GLbitfield mask) {
    // What was drawn before the clear goes first.
    FlushBatch();
    // Tested after the flush, which empties the batch even while discarding.
    if (DrawingDiscarded()) return;
    const bool colour = (mask & GL_COLOR_BUFFER_BIT) != 0, depth = (mask & GL_DEPTH_BUFFER_BIT) != 0;
    if (colour || depth) {
        // The scissor box goes along because it limits a clear in GL; the viewport does not.
        ClearDevice(colour, depth, switches.clearColour, switches.clearDepth, switches.scissorTesting,
                    switches.scissorBox);
    }
}

void glFlush() { FlushBatch(); }

// Smooth shading is the only kind the shaders do; perspective-correct
// texturing the only kind WebGL does.
void glShadeModel(GLenum) {}
void glHint(GLenum, GLenum) {}

void glGetIntegerv(GLenum name, GLint* values) {
    // The caller's array needs room for four values for the two rectangles and one for the others.
    // An unlisted name leaves it untouched.
    switch (name) {
        case GL_VIEWPORT: std::memcpy(values, switches.viewport, sizeof switches.viewport); break;
        case GL_SCISSOR_BOX: std::memcpy(values, switches.scissorBox, sizeof switches.scissorBox); break;
        case GL_MAX_TEXTURE_SIZE: values[0] = MaxTextureSize(); break;
        case GL_ALPHA_BITS: values[0] = 0; break;  // the canvas is made without alpha
    }
}
