// Warms the renderer up a step per frame (warm_up.h): the first phase's
// kept layer in small parts, every later phase drawn once into one pixel,
// so that each state combination of the show is compiled, then the kept
// layers of the later phases, storage first, made at the frame's size.
// Each step leaves colour and depth cleared, the model-view matrix at the
// identity and the viewport as it was.
#include "scene/warm_up.h"

#include <GL/gl.h>

#include "platform/clock.h"
#include "scene/frame_clock.h"
#include "scene/kept_layer.h"
#include "scene/timeline.h"
#include "scene/tunnel.h"

namespace {

// The steps, one a frame, each small enough that the frame taking it is not
// seen to stall: the first phase's layer in three (its storage; one pixel
// copied, which compiles the copy; the layer made by the frame itself, the
// layers no longer held), then phases 1 to 4 into one pixel, then the
// storage and the making of the layers of phases 1 to 4 (a layer already
// made for the frame, as phase 0's is, costs nothing). The first frame
// after a start-up takes none, so that it goes out as soon as it can.
enum StepKind { kFirstFrame, kStorage, kCopy, kFirstLayer, kOnePixel, kLaterStorage, kLaterLayer };
struct Step {
    StepKind kind;
    int phase;
};
constexpr int kFirstPhaseSteps = kOnePixel;  // the kinds before it, a frame each
constexpr int kLaterPhases = kScenePhaseCount - 1;
constexpr int kStepCount = kFirstPhaseSteps + 3 * kLaterPhases;

Step StepAt(int index) {
    if (index < kFirstPhaseSteps) return Step{StepKind(index), 0};
    index -= kFirstPhaseSteps;
    return Step{StepKind(kOnePixel + index / kLaterPhases), 1 + index % kLaterPhases};
}

struct WarmUp {
    int nextStep = kStepCount;
};

WarmUp warmUp;

void DrawPhaseIntoOnePixel(int phase) {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // With no frame time the sprites and the lattice stay exactly where they
    // are (each adds zero); only the tunnel steps per frame, so its angle is
    // put back.
    const float savedFrameSeconds = frameSeconds;
    const float savedTunnelAngle = tunnelState.angle;
    frameSeconds = 0.0f;
    // One pixel: the renderer compiles what the phase draws with, but fills
    // next to nothing. The still pictures are drawn as passes, so that the
    // kept layers, made for the whole band, stay as they are.
    glViewport(viewport[0], viewport[1], 1, 1);
    HoldKeptLayers(true);
    DrawShowMoment(ScenePhaseStartMs(phase));
    HoldKeptLayers(false);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    frameSeconds = savedFrameSeconds;
    tunnelState.angle = savedTunnelAngle;
}

}  // namespace

void StartWarmUp() {
    warmUp = WarmUp{0};
    HoldKeptLayers(false);
}

void WarmUpStep() {
    if (warmUp.nextStep >= kStepCount) return;
    const Step step = StepAt(warmUp.nextStep++);
    // The first frames compile what they draw with, and the steps add to
    // theirs: none of them is a usual frame of the show.
    NoteUnusualFrame();
    // Until the first phase's layer can be made cheaply, the frames draw
    // the still pictures as passes, as the show drew them before it kept
    // layers.
    HoldKeptLayers(step.kind < kFirstLayer);
    switch (step.kind) {
        case kFirstFrame:
        case kFirstLayer: return;
        case kStorage:
        case kCopy:
            HoldKeptLayers(false);
            PrepareKeptLayerOfPhase(0, step.kind == kCopy);
            HoldKeptLayers(true);
            break;
        case kOnePixel: DrawPhaseIntoOnePixel(step.phase); break;
        case kLaterStorage: PrepareKeptLayerOfPhase(step.phase, false); break;
        case kLaterLayer: MakeKeptLayerOfPhase(step.phase); break;
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
}

void ResetWarmUp() { warmUp = WarmUp{}; }
