// The GL emulation's one context (gl_context.h) and the calls its host
// makes of it (gl_emulation.h): a new context is one assignment of the
// struct's start values.
#include "platform/gl_emulation/gl_context.h"

#include <cstring>

#include "platform/gl_emulation/gl_emulation.h"
#include "platform/gl_emulation/gl_internal.h"
#include "platform/gl_emulation/webgl_device.h"

GlContext currentGl;

void ResetGlContext(int width, int height) {
    currentGl = GlContext{};
    SwitchState& switches = currentGl.switches;
    switches.viewport[2] = width;
    switches.viewport[3] = height;
    std::memcpy(switches.scissorBox, switches.viewport, sizeof switches.scissorBox);
}

bool StartGlContext(int width, int height) {
    ResetGlContext(width, height);
    return StartDevice();
}

void StopGlContext() {
    FlushBatch();
    StopDevice();
}

void FlushGlDrawing() { FlushBatch(); }

void DiscardGlDrawing(bool discard) { DiscardDrawing(discard); }
