// The recording WebGL (recording_webgl.h): each call notes itself and does
// what a WebGL context would do with the state a test looks at.
#include "tests/support/recording_webgl.h"

#include <algorithm>
#include <cstring>

#include "platform/gl_emulation/webgl_calls.h"

namespace {

// Stands in for a WebGL context with one global record: each call notes its name, and those whose
// effect a test looks at also update the current state or append an entry. Setters such as bind,
// enable and blend only change the standing state; a draw, clear or copy takes what it needs of
// that state at the moment of the call, so later changes don't alter recorded entries. Nothing is
// rasterised. The record grows until ForgetWebGl replaces it, so a test calls that before the
// calls it wants to see alone.
WebGlRecording recording;

void Note(const char* name) { recording.calls.push_back(name); }

// Null for any other capability: enabling or disabling one is noted by name but leaves no state
// behind.
bool* Switch(GLenum capability) {
    switch (capability) {
        case GL_BLEND: return &recording.switches.blend;
        case GL_DEPTH_TEST: return &recording.switches.depthTest;
        case GL_SCISSOR_TEST: return &recording.switches.scissorTest;
    }
    return nullptr;
}

}  // namespace

WebGlRecording& RecordedWebGl() { return recording; }

// Assigns in place, so a reference from RecordedWebGl stays valid, though references to elements
// inside it don't. refuseShaders and maxTextureSize fall back to their defaults too, so a test
// sets them after this call.
void ForgetWebGl() { recording = WebGlRecording{}; }

int CountWebGlCalls(const char* name) {
    return int(std::count(recording.calls.begin(), recording.calls.end(), std::string(name)));
}

extern "C" {

void emscripten_glActiveTexture(GLenum) { Note("activeTexture"); }

void emscripten_glAttachShader(GLuint program, GLuint shader) {
    Note("attachShader");
    // Attachment order is kept because the draw call relies on it.
    recording.programShaders[program].push_back(shader);
}

void emscripten_glBindAttribLocation(GLuint, GLuint, const GLchar*) { Note("bindAttribLocation"); }

void emscripten_glBindBuffer(GLenum, GLuint buffer) {
    Note("bindBuffer");
    recording.boundBuffer = buffer;
}

void emscripten_glBindTexture(GLenum, GLuint texture) {
    Note("bindTexture");
    recording.boundTexture = texture;
}

void emscripten_glBlendFunc(GLenum source, GLenum destination) {
    Note("blendFunc");
    recording.switches.blendSource = source;
    recording.switches.blendDestination = destination;
}

void emscripten_glBufferData(GLenum, GLsizeiptr size, const void* data, GLenum) {
    Note("bufferData");
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // One store serves all buffer names, so each upload replaces what the next draw reads,
    // whichever buffer is bound.
    recording.buffer.assign(bytes, bytes + size);
}

void emscripten_glClear(GLbitfield mask) {
    Note("clear");
    // The colour is an array and can't be initialised from another array in the braces, so it
    // starts at zero and is copied in next.
    WebGlClear clear = {mask, {}, recording.clearDepth, recording.switches};
    std::memcpy(clear.colour, recording.clearColour, sizeof clear.colour);
    recording.clears.push_back(clear);
}

void emscripten_glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    Note("clearColor");
    const float colour[4] = {red, green, blue, alpha};
    std::memcpy(recording.clearColour, colour, sizeof colour);
}

void emscripten_glClearDepthf(GLfloat depth) {
    Note("clearDepthf");
    recording.clearDepth = depth;
}

void emscripten_glCompileShader(GLuint) { Note("compileShader"); }

void emscripten_glCopyTexSubImage2D(GLenum, GLint level, GLint xOffset, GLint yOffset, GLint x, GLint y,
                                    GLsizei width, GLsizei height) {
    Note("copyTexSubImage2D");
    recording.copies.push_back({recording.boundTexture, level, xOffset, yOffset, x, y, width, height});
}

GLuint emscripten_glCreateProgram(void) {
    Note("createProgram");
    // Programs, shaders, buffers and textures share this counter, so no two objects have the same
    // name, and 0 stays free to mean none.
    return recording.nextName++;
}

GLuint emscripten_glCreateShader(GLenum) {
    Note("createShader");
    return recording.nextName++;
}

// Deleting keeps the recorded sources and attachments, so a program can still be drawn with after
// its shaders are deleted.
void emscripten_glDeleteProgram(GLuint) { Note("deleteProgram"); }
void emscripten_glDeleteShader(GLuint) { Note("deleteShader"); }

void emscripten_glDepthFunc(GLenum function) {
    Note("depthFunc");
    recording.switches.depthFunction = function;
}

void emscripten_glDisable(GLenum capability) {
    Note("disable");
    if (bool* on = Switch(capability)) *on = false;
}

void emscripten_glEnable(GLenum capability) {
    Note("enable");
    if (bool* on = Switch(capability)) *on = true;
}

void emscripten_glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    Note("drawArrays");
    WebGlDraw draw;
    draw.program = recording.program;
    // The shader attached last counts as the fragment shader. A draw therefore needs a program in
    // use with its shaders attached, the fragment shader last.
    const std::string& fragment = recording.shaderSources[recording.programShaders[recording.program].back()];
    draw.textured = fragment.find("texture2D") != std::string::npos;
    draw.texture = recording.boundTexture;
    draw.mode = mode;
    draw.switches = recording.switches;
    // Whole vertices only; a partial one at the end is dropped. With 8 vertices in the buffer,
    // first 4 and count 6 record vertices 4 to 7.
    const size_t available = recording.buffer.size() / sizeof(BatchVertex);
    for (GLsizei i = first; i < first + count && size_t(i) < available; ++i) {
        BatchVertex vertex;
        // The buffer is plain bytes, so each vertex is copied out rather than read through a cast
        // pointer. The attribute layout given to vertexAttribPointer plays no part.
        std::memcpy(&vertex, recording.buffer.data() + size_t(i) * sizeof vertex, sizeof vertex);
        draw.vertices.push_back(vertex);
    }
    recording.draws.push_back(draw);
}

void emscripten_glEnableVertexAttribArray(GLuint) { Note("enableVertexAttribArray"); }

void emscripten_glGenBuffers(GLsizei n, GLuint* buffers) {
    Note("genBuffers");
    for (GLsizei i = 0; i < n; ++i) buffers[i] = recording.nextName++;
}

void emscripten_glGenTextures(GLsizei n, GLuint* textures) {
    Note("genTextures");
    for (GLsizei i = 0; i < n; ++i) {
        textures[i] = recording.nextName++;
        // Indexing creates an empty entry, so a texture shows in the record even before it gets a
        // level or filter.
        recording.textures[textures[i]];
    }
}

void emscripten_glGetIntegerv(GLenum name, GLint* data) {
    Note("getIntegerv");
    // Other queries leave the caller's value untouched.
    if (name == GL_MAX_TEXTURE_SIZE) *data = recording.maxTextureSize;
}

void emscripten_glGetProgramiv(GLuint, GLenum, GLint* params) {
    Note("getProgramiv");
    *params = 1;
}

// The refusal shows here, not in compileShader, and the flag isn't cleared by reading: every query
// answers 0 while it is set.
void emscripten_glGetShaderiv(GLuint, GLenum, GLint* params) {
    Note("getShaderiv");
    *params = recording.refuseShaders ? 0 : 1;
}

GLint emscripten_glGetUniformLocation(GLuint, const GLchar* name) {
    Note("getUniformLocation");
    // A location is the index of its name.
    recording.uniformNames.push_back(name);
    // Asking for the same name again gives a new location, but values are stored by name: if "a"
    // got 0 and later 2, both set the same entry.
    return GLint(recording.uniformNames.size() - 1);
}

void emscripten_glLinkProgram(GLuint) { Note("linkProgram"); }
void emscripten_glPixelStorei(GLenum, GLint) { Note("pixelStorei"); }

void emscripten_glScissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    Note("scissor");
    const int32_t box[4] = {x, y, width, height};
    std::memcpy(recording.switches.scissorBox, box, sizeof box);
}

void emscripten_glShaderSource(GLuint shader, GLsizei count, const GLchar* const* strings, const GLint*) {
    Note("shaderSource");
    std::string& source = recording.shaderSources[shader];
    source.clear();
    // The lengths argument is ignored, so each string must end in a null character.
    for (GLsizei i = 0; i < count; ++i) source += strings[i];
}

void emscripten_glTexImage2D(GLenum, GLint level, GLint, GLsizei width, GLsizei height, GLint, GLenum, GLenum,
                             const void* pixels) {
    Note("texImage2D");
    WebGlLevel& stored = recording.textures[recording.boundTexture].levels[level];
    stored.width = width;
    stored.height = height;
    const unsigned char* bytes = static_cast<const unsigned char*>(pixels);
    // Takes pixels as tightly packed 3-byte texels whatever format or unpack alignment was given:
    // a 4 x 2 level reads 24 bytes.
    if (bytes) stored.rgb.assign(bytes, bytes + size_t(width) * height * 3);
    else stored.rgb.clear();
}

void emscripten_glTexParameteri(GLenum, GLenum name, GLint value) {
    Note("texParameteri");
    WebGlTexture& texture = recording.textures[recording.boundTexture];
    if (name == GL_TEXTURE_MIN_FILTER) texture.minFilter = GLenum(value);
    if (name == GL_TEXTURE_MAG_FILTER) texture.magFilter = GLenum(value);
}

void emscripten_glUniform1i(GLint location, GLint value) {
    Note("uniform1i");
    // Location -1, WebGL's answer for an unknown uniform, is ignored, as is any number not handed
    // out.
    if (location >= 0 && size_t(location) < recording.uniformNames.size()) {
        recording.uniforms[recording.uniformNames[size_t(location)]] = value;
    }
}

void emscripten_glUseProgram(GLuint program) {
    Note("useProgram");
    recording.program = program;
}

void emscripten_glVertexAttribPointer(GLuint, GLint, GLenum, GLboolean, GLsizei, const void*) {
    Note("vertexAttribPointer");
}

void emscripten_glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    Note("viewport");
    const int32_t box[4] = {x, y, width, height};
    std::memcpy(recording.switches.viewport, box, sizeof box);
}

}  // extern "C"
