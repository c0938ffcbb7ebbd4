// Warms the renderer up a step per frame (warm_up.h): first every later
// phase drawn once into one pixel, so that each state combination of the
// show is compiled, then the kept layers of the later phases made at the
// frame's size. Each step leaves colour and depth cleared, the model-view
// matrix at the identity and the viewport as it was.
#include "scene/warm_up.h"

#include <GL/gl.h>

#include "scene/frame_clock.h"
#include "scene/kept_layer.h"
#include "scene/timeline.h"
#include "scene/tunnel.h"

namespace {

// Steps: phases 1 to 4 into one pixel, then the layers of phases 1 to 4
// (a layer already made for the frame, as phase 0's is, costs nothing).
constexpr int kLaterPhases = kScenePhaseCount - 1;
constexpr int kStepCount = 2 * kLaterPhases;

// Before the steps: the first frame, drawn with the still pictures' passes
// (as the show drew them before it kept layers), then the second, which
// makes the first phase's layer.
constexpr int kFirstFrame = -2, kSecondFrame = -1;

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
    warmUp = WarmUp{kFirstFrame};
    HoldKeptLayers(false);
}

void WarmUpStep() {
    const int step = warmUp.nextStep;
    if (step >= kStepCount) return;
    warmUp.nextStep = step + 1;
    // The first frame goes out without making a layer: the copy and the
    // layer's quad, and their compiling, wait for the second.
    if (step == kFirstFrame) HoldKeptLayers(true);
    if (step == kSecondFrame) HoldKeptLayers(false);
    if (step < 0) return;
    if (step < kLaterPhases) DrawPhaseIntoOnePixel(1 + step);
    else MakeKeptLayerOfPhase(1 + step - kLaterPhases);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
}

void ResetWarmUp() { warmUp = WarmUp{}; }
