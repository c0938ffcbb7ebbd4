// The phase table and the drawing of one moment of the show.
#include "scene/timeline.h"

#include "scene/cube_lattice.h"
#include "scene/overlays.h"
#include "scene/sprite_field.h"
#include "scene/tunnel.h"

namespace {

// Each phase covers elapsedMs from its start up to the next phase's start
// (the last one up to the end of the show) and draws two routines in order.
struct ScenePhase {
    uint32_t startMs;
    void (*firstRoutine)();
    void (*secondRoutine)();
};

const ScenePhase scenePhases[kScenePhaseCount] = {
    {0, DrawSpriteField, DrawCollageOverlayA},
    {8000, DrawCubeLattice, DrawCollageOverlayA},
    {16000, DrawTitleOverlay, DrawCollageOverlayB},
    {24000, DrawCubeLattice, DrawCollageOverlayB},
    {32000, DrawSpriteField, DrawCollageOverlayB},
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

void DrawShowMoment(uint32_t showMs) {
    const ScenePhase& phase = PhaseAt(showMs);
    // Everything but the bars is drawn only where the bars leave it visible.
    BeginVisibleBand();
    phase.firstRoutine();
    phase.secondRoutine();
    DrawTunnelBackdrop();
    EndVisibleBand();
    DrawLetterboxBars();
}
