// The phase table and the drawing of one moment of the show.
#include "scene/timeline.h"

#include "scene/cube_lattice.h"
#include "scene/kept_layer.h"
#include "scene/overlays.h"
#include "scene/sprite_field.h"
#include "scene/tunnel.h"

namespace {

// The pictures that never move, each set kept as one layer. In phase 3 the
// title card and collage B are both still: one layer holds the two.
const StillRoutines kCollageA = {0, 1, {DrawCollageOverlayA, nullptr}};
const StillRoutines kCollageB = {1, 1, {DrawCollageOverlayB, nullptr}};
const StillRoutines kTitleAndCollageB = {2, 2, {DrawTitleOverlay, DrawCollageOverlayB}};

// Each phase covers elapsedMs from its start up to the next phase's start
// (the last one up to the end of the show) and draws two routines in order:
// the moving one, if any, then the still ones.
struct ScenePhase {
    uint32_t startMs;
    void (*movingRoutine)();  // null when both routines are still
    const StillRoutines* still;
};

const ScenePhase scenePhases[kScenePhaseCount] = {
    {0, DrawSpriteField, &kCollageA},     {8000, DrawCubeLattice, &kCollageA},
    {16000, nullptr, &kTitleAndCollageB}, {24000, DrawCubeLattice, &kCollageB},
    {32000, DrawSpriteField, &kCollageB},
};

const ScenePhase& PhaseAt(uint32_t showMs) {
    const ScenePhase* phase = &scenePhases[0];
    for (const ScenePhase& candidate : scenePhases) {
        if (showMs >= candidate.startMs) phase = &candidate;
    }
    return *phase;
}

}  // namespace

uint32_t ScenePhaseStartMs(int phase) { return scenePhases[phase].startMs; }

int ScenePhaseAt(uint32_t showMs) { return int(&PhaseAt(showMs) - scenePhases); }

void DrawShowMoment(uint32_t showMs) {
    const ScenePhase& phase = PhaseAt(showMs);
    // Everything but the bars is drawn only where the bars leave it visible.
    BeginVisibleBand();
    // The still pictures' layer is made, when it must be, on the frame as
    // the clear left it, before anything moves in it.
    MakeKeptLayerIfStale(*phase.still);
    if (phase.movingRoutine) phase.movingRoutine();
    AddStillLight(*phase.still);
    DrawTunnelBackdrop();
    EndVisibleBand();
    DrawLetterboxBars();
}

void MakeKeptLayerOfPhase(int phase) {
    BeginVisibleBand();
    MakeKeptLayerIfStale(*scenePhases[phase].still);
    EndVisibleBand();
}

void PrepareKeptLayerOfPhase(int phase, bool copyOnePixel) {
    BeginVisibleBand();
    PrepareKeptLayer(*scenePhases[phase].still, copyOnePixel);
    EndVisibleBand();
}
