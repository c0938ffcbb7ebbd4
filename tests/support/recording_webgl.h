// A recording of WebGL 1 for the GL emulation's native tests: it defines the
// emscripten_gl* calls of platform/gl_emulation/webgl_calls.h, hands out
// names as a browser would, and keeps what a test needs to see of the calls:
// every call by name, the programs' shaders, the uniforms set, the textures'
// levels as uploaded, the switches as they stand, and each draw call with
// the buffer's contents at that moment.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/gl_emulation/gl_internal.h"

struct WebGlLevel {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // empty when uploaded without pixels
};

struct WebGlTexture {
    std::map<int, WebGlLevel> levels;
    uint32_t minFilter = 0, magFilter = 0;
};

// The state the recording's WebGL context holds as the calls leave it.
struct WebGlSwitches {
    bool blend = false, depthTest = false, scissorTest = false;
    uint32_t blendSource = 0, blendDestination = 0, depthFunction = 0;
    int32_t scissorBox[4] = {}, viewport[4] = {};
};

struct WebGlDraw {
    uint32_t program;  // in use
    bool textured;     // the program is the one that samples a texture
    uint32_t texture;  // bound (meaningful when textured)
    uint32_t mode;
    WebGlSwitches switches;
    std::vector<BatchVertex> vertices;  // the buffer's contents, as drawn
};

struct WebGlClear {
    uint32_t mask;
    float colour[4];
    float depth;
    WebGlSwitches switches;
};

struct WebGlCopy {
    uint32_t texture;
    int level, xOffset, yOffset, x, y, width, height;
};

struct WebGlRecording {
    std::vector<std::string> calls;  // every call, by its WebGL name
    std::map<uint32_t, std::string> shaderSources;
    std::map<uint32_t, std::vector<uint32_t>> programShaders;
    std::vector<std::string> uniformNames;  // by location
    std::map<std::string, int> uniforms;    // the values set, by name
    std::map<uint32_t, WebGlTexture> textures;
    std::vector<unsigned char> buffer;  // the array buffer's contents
    uint32_t program = 0, boundTexture = 0, boundBuffer = 0;
    WebGlSwitches switches;
    float clearColour[4] = {};
    float clearDepth = 1.0f;
    std::vector<WebGlDraw> draws;
    std::vector<WebGlClear> clears;
    std::vector<WebGlCopy> copies;
    uint32_t nextName = 1;
    // Set by a test: the next shader compile fails, as a browser may refuse.
    bool refuseShaders = false;
    int maxTextureSize = 4096;
};

// The recording since the last ForgetWebGl(); ForgetWebGl() starts a new one
// (a new WebGL context, everything at its start value).
WebGlRecording& RecordedWebGl();
void ForgetWebGl();
// How many of the recorded calls have this name.
int CountWebGlCalls(const char* name);
