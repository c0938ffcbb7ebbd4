// The batch: triangles collected under one drawing state and handed to
// WebGL in one draw call when the state of the next triangle differs, when
// the batch is full, at a clear, at glFlush and at the buffer swap. Drawing
// one state's triangles together gives the same picture as drawing them
// one by one: WebGL blends and depth-tests them in the order they come.
#include <cstring>

#include "platform/web/gl_internal.h"
#include "platform/web/webgl_device.h"

namespace {

constexpr int kBatchTriangles = 8192;

BatchVertex vertices[3 * kBatchTriangles];
int triangleCount = 0;
DrawState batchState;
bool discarding = false;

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
    if (triangleCount > 0 && (triangleCount == kBatchTriangles || !SameState(state, batchState))) FlushBatch();
    if (triangleCount == 0) batchState = state;
    return &vertices[3 * triangleCount++];
}

void FlushBatch() {
    if (triangleCount == 0) return;
    if (!discarding) DrawDeviceTriangles(batchState, vertices, 3 * triangleCount);
    triangleCount = 0;
}

void DiscardDrawing(bool discard) {
    FlushBatch();
    discarding = discard;
}

bool DrawingDiscarded() { return discarding; }
