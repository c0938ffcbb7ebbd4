// The batch: triangles collected under one drawing state and handed to
// WebGL in one draw call when the state of the next triangle differs, when
// the batch is full, at a clear, at glFlush and at the buffer swap. Drawing
// one state's triangles together gives the same picture as drawing them
// one by one: WebGL blends and depth-tests them in the order they come.
#include <cstring>

#include "platform/gl_emulation/gl_context.h"
#include "platform/gl_emulation/gl_internal.h"
#include "platform/gl_emulation/webgl_device.h"

namespace {

constexpr int kBatchTriangles = 8192;

// Filled afresh for every draw call: space, not state (the count of what it
// holds is the context's).
BatchVertex vertices[3 * kBatchTriangles];

BatchState& batch = currentGl.batch;
int& triangleCount = batch.triangleCount;

bool SameState(const DrawState& a, const DrawState& b) {
    return a.texture == b.texture && a.blend == b.blend &&
           (!a.blend || (a.blendSource == b.blendSource && a.blendDestination == b.blendDestination)) &&
           a.depthTest == b.depthTest && (!a.depthTest || a.depthFunction == b.depthFunction) &&
           a.scissorTest == b.scissorTest &&
           (!a.scissorTest || std::memcmp(a.scissorBox, b.scissorBox, sizeof a.scissorBox) == 0) &&
           std::memcmp(a.viewport, b.viewport, sizeof a.viewport) == 0;
}

}  // namespace

BatchVertex* AddTriangle(const DrawState& state) {
    if (triangleCount > 0 && (triangleCount == kBatchTriangles || !SameState(state, batch.state))) FlushBatch();
    if (triangleCount == 0) batch.state = state;
    return &vertices[3 * triangleCount++];
}

void FlushBatch() {
    if (triangleCount == 0) return;
    if (!batch.discarding) DrawDeviceTriangles(batch.state, vertices, 3 * triangleCount);
    triangleCount = 0;
}

void DiscardDrawing(bool discard) {
    FlushBatch();
    batch.discarding = discard;
}

bool DrawingDiscarded() { return batch.discarding; }
