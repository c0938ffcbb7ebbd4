// The WebGL 1 side of the GL emulation (see webgl_device.h). The only file
// that calls WebGL; it does so through Emscripten's emscripten_gl* names
// (webgl_calls.h), since the emulation's own glEnable, glClear, ... are the
// GL 1.1 ones.
#include "platform/gl_emulation/webgl_device.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "platform/gl_emulation/gl_context.h"
#include "platform/gl_emulation/webgl_calls.h"

namespace {

// Turns each batch of clip-space triangles into one buffer upload and one WebGL draw. StartDevice
// has to succeed first: drawing, clearing and copying do nothing while plainProgram is 0. A draw
// passes its DrawState through Apply, which compares it with applied, the record of what WebGL was
// last given, and sends the differences. ClearDevice shares the scissor part of that record, and
// the texture functions, which bind for themselves, write their binding into it so that the next
// draw compares with the truth.
const char* const kVertexShader = R"(
attribute vec4 position;
attribute vec4 colour;
attribute vec2 texCoord;
varying vec4 vColour;
varying vec2 vTexCoord;
void main() {
    gl_Position = position;
    vColour = colour;
    vTexCoord = texCoord;
}
)";

// GL 1.1's texture environment GL_MODULATE: the texel times the colour.
const char* const kTexturedFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying vec4 vColour;
varying vec2 vTexCoord;
uniform sampler2D picture;
void main() {
    gl_FragColor = vColour * texture2D(picture, vTexCoord);
}
)";

// Linked with the same vertex shader as the textured one; it reads no sampler, so whatever texture
// is still bound does not matter.
const char* const kPlainFragmentShader = R"(
precision mediump float;
varying vec4 vColour;
void main() {
    gl_FragColor = vColour;
}
)";

// Both programs use these locations, so the attribute layout set once in StartDevice serves either
// of them.
enum Attribute : GLuint { kPosition = 0, kColour = 1, kTexCoord = 2 };

// References into the one context: assigning a fresh DeviceState to device also resets applied,
// including its known flag.
DeviceState& device = currentGl.device;
AppliedState& applied = device.applied;

// Returns 0 on failure, which is never the name of a shader.
GLuint Compile(GLenum kind, const char* source) {
    GLuint shader = emscripten_glCreateShader(kind);
    emscripten_glShaderSource(shader, 1, &source, nullptr);
    emscripten_glCompileShader(shader);
    GLint compiled = 0;
    emscripten_glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        emscripten_glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint Link(const char* fragmentSource) {
    GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource);
    if (!vertex || !fragment) return 0;
    GLuint program = emscripten_glCreateProgram();
    emscripten_glAttachShader(program, vertex);
    emscripten_glAttachShader(program, fragment);
    // Locations take effect at the next link, so they have to be bound before glLinkProgram.
    emscripten_glBindAttribLocation(program, kPosition, "position");
    emscripten_glBindAttribLocation(program, kColour, "colour");
    emscripten_glBindAttribLocation(program, kTexCoord, "texCoord");
    emscripten_glLinkProgram(program);
    // An attached shader is only marked for deletion; it goes when the program does.
    emscripten_glDeleteShader(vertex);
    emscripten_glDeleteShader(fragment);
    GLint linked = 0;
    emscripten_glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        emscripten_glDeleteProgram(program);
        return 0;
    }
    return program;
}

void Toggle(GLenum capability, bool on) {
    if (on) emscripten_glEnable(capability);
    else emscripten_glDisable(capability);
}

// Leaves known alone: a clear before the first draw settles the scissor only, and Apply must still
// send everything else.
void ApplyScissor(bool test, const int32_t box[4]) {
    if (!applied.known || test != applied.scissorTest) Toggle(GL_SCISSOR_TEST, test);
    applied.scissorTest = test;
    // While the test is off the box is neither sent nor recorded, since it has no effect; it is
    // compared once the test is on again.
    if (test && (!applied.known || std::memcmp(box, applied.scissorBox, sizeof applied.scissorBox) != 0)) {
        emscripten_glScissor(box[0], box[1], box[2], box[3]);
        std::memcpy(applied.scissorBox, box, sizeof applied.scissorBox);
    }
}

void Apply(const DrawState& state) {
    // Texture 0 means untextured and selects the plain program.
    const GLuint program = state.texture ? device.texturedProgram : device.plainProgram;
    if (!applied.known || program != applied.program) emscripten_glUseProgram(program);
    applied.program = program;
    // An untextured draw leaves the binding in place: drawing with texture 5, none, then 5 again
    // switches programs but binds 5 once.
    if (state.texture && (!applied.known || state.texture != applied.texture)) {
        emscripten_glBindTexture(GL_TEXTURE_2D, state.texture);
        applied.texture = state.texture;
    }
    if (!applied.known || state.blend != applied.blend) Toggle(GL_BLEND, state.blend);
    applied.blend = state.blend;
    // Factors matter only while blending is on, so a change made while it is off waits until then.
    if (state.blend && (!applied.known || state.blendSource != applied.blendSource ||
                        state.blendDestination != applied.blendDestination)) {
        emscripten_glBlendFunc(state.blendSource, state.blendDestination);
        applied.blendSource = state.blendSource;
        applied.blendDestination = state.blendDestination;
    }
    if (!applied.known || state.depthTest != applied.depthTest) Toggle(GL_DEPTH_TEST, state.depthTest);
    applied.depthTest = state.depthTest;
    // As with the blend factors, the function is sent only when the test uses it.
    if (state.depthTest && (!applied.known || state.depthFunction != applied.depthFunction)) {
        emscripten_glDepthFunc(state.depthFunction);
        applied.depthFunction = state.depthFunction;
    }
    ApplyScissor(state.scissorTest, state.scissorBox);
    if (!applied.known || std::memcmp(state.viewport, applied.viewport, sizeof applied.viewport) != 0) {
        emscripten_glViewport(state.viewport[0], state.viewport[1], state.viewport[2], state.viewport[3]);
        std::memcpy(applied.viewport, state.viewport, sizeof applied.viewport);
    }
    // Set last, because every comparison above, and the one in ApplyScissor, reads it to decide
    // whether the record counts.
    applied.known = true;
}

}  // namespace

// Needs a current context. The state is reset first, so after a failure plainProgram is 0 and
// later draws are skipped.
bool StartDevice() {
    device = DeviceState{};
    const GLuint plain = Link(kPlainFragmentShader), textured = Link(kTexturedFragmentShader);
    if (!plain || !textured) return false;
    // A uniform is set on the program in use, hence this call first. The program keeps the value,
    // so the sampler's unit 0 is set just once.
    emscripten_glUseProgram(textured);
    emscripten_glUniform1i(emscripten_glGetUniformLocation(textured, "picture"), 0);

    GLuint buffer = 0;
    emscripten_glGenBuffers(1, &buffer);
    // Stays bound from here on: the attribute pointers below take the buffer bound now, and
    // DrawDeviceTriangles fills it without binding again.
    emscripten_glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const GLsizei stride = sizeof(BatchVertex);
    // With a buffer bound, the last argument is a byte offset into it, not an address. Each
    // attribute reads consecutive floats from the named field on, so the field order in
    // BatchVertex matters.
    emscripten_glVertexAttribPointer(kPosition, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(BatchVertex, x));
    emscripten_glVertexAttribPointer(kColour, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(BatchVertex, r));
    emscripten_glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(BatchVertex, s));
    for (GLuint attribute : {kPosition, kColour, kTexCoord}) emscripten_glEnableVertexAttribArray(attribute);

    // Rows of every level arrive packed, whatever their width.
    emscripten_glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The unit the sampler reads; every texture binding in the functions below goes to it.
    emscripten_glActiveTexture(GL_TEXTURE0);
    // Stored only once all is set up, since a nonzero plainProgram is what marks the device as
    // ready.
    device.plainProgram = plain;
    device.texturedProgram = textured;
    device.vertexBuffer = buffer;
    return true;
}

// Makes no WebGL call, so it does not need the context to be alive still.
void StopDevice() { device = DeviceState{}; }

// Falls back to 1024 when the query gives no positive size.
int DeviceMaxTextureSize() {
    GLint size = 0;
    emscripten_glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size > 0 ? size : 1024;
}

// Gives a name only; the levels get their storage in SetDeviceTextureLevel.
uint32_t CreateDeviceTexture() {
    GLuint texture = 0;
    emscripten_glGenTextures(1, &texture);
    return texture;
}

void SetDeviceTextureLevel(uint32_t texture, int level, int width, int height, const unsigned char* rgb) {
    emscripten_glBindTexture(GL_TEXTURE_2D, texture);
    emscripten_glTexImage2D(GL_TEXTURE_2D, level, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    // Without this, a draw could sample the wrong picture: if 3 was recorded and 7 has just been
    // bound, a draw with 3 would skip its bind and use 7.
    applied.texture = texture;
}

// Sees only what has been drawn to WebGL already; triangles still waiting in a batch are not in
// the copy. The level needs storage beforehand, as this call replaces pixels and allocates none.
void CopyToDeviceTexture(uint32_t texture, int level, int xOffset, int yOffset, int x, int y, int width,
                         int height) {
    if (!device.plainProgram || !texture) return;
    emscripten_glBindTexture(GL_TEXTURE_2D, texture);
    emscripten_glCopyTexSubImage2D(GL_TEXTURE_2D, level, xOffset, yOffset, x, y, width, height);
    applied.texture = texture;
}

// Filters belong to the texture object and last across bindings, so the applied record does not
// hold them.
void SetDeviceTextureFilters(uint32_t texture, uint32_t minFilter, uint32_t magFilter) {
    emscripten_glBindTexture(GL_TEXTURE_2D, texture);
    emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
    emscripten_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(magFilter));
    applied.texture = texture;
}

// vertexCount counts vertices, three to a triangle, so 2 triangles are 6.
void DrawDeviceTriangles(const DrawState& state, const BatchVertex* vertices, int vertexCount) {
    if (!device.plainProgram) return;
    Apply(state);
    // Replaces the whole content of the buffer. WebGL copies the data during the call, so the
    // caller may reuse its array afterwards, and the attribute pointers stay valid because the
    // buffer object is the same.
    emscripten_glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCount * sizeof(BatchVertex)), vertices,
                            GL_STREAM_DRAW);
    emscripten_glDrawArrays(GL_TRIANGLES, 0, vertexCount);
}

// The scissor is the one part of the drawing state sent here, as the viewport and blending do not
// affect a clear. With neither colour nor depth asked for, the mask is 0 and nothing is cleared.
void ClearDevice(bool colour, bool depth, const float clearColour[4], float clearDepth, bool scissorTest,
                 const int32_t scissorBox[4]) {
    if (!device.plainProgram) return;
    ApplyScissor(scissorTest, scissorBox);
    GLbitfield mask = 0;
    if (colour) {
        emscripten_glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        emscripten_glClearDepthf(clearDepth);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    emscripten_glClear(mask);
}
