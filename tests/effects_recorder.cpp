// Recording stand-ins for the routines the director calls. Each record
// also notes how many platform calls came before it, so the two logs can
// be merged into one sequence.
#include "tests/effects_recorder.h"

#include "platform/double/recording_double.h"

#include "scene/cube_lattice.h"
#include "scene/kept_layer.h"
#include "scene/overlays.h"
#include "scene/sprite_field.h"
#include "scene/textures.h"
#include "scene/tunnel.h"
#include "scene/warm_up.h"

namespace {
std::vector<size_t> recordedAt;
}

std::vector<std::string>& RecordedEffects() {
    static std::vector<std::string> names;
    return names;
}

std::vector<std::string> PlatformAndEffectCalls() {
    std::vector<std::string> merged;
    size_t effect = 0;
    const std::vector<DoubleCall>& calls = DoubleCalls();
    for (size_t call = 0; call <= calls.size(); ++call) {
        while (effect < recordedAt.size() && recordedAt[effect] == call) {
            merged.push_back(RecordedEffects()[effect]);
            ++effect;
        }
        if (call < calls.size()) merged.push_back(calls[call].name);
    }
    return merged;
}

void Record(const char* name) {
    RecordedEffects().push_back(name);
    recordedAt.push_back(DoubleCalls().size());
}

void ClearRecordedEffects() {
    RecordedEffects().clear();
    recordedAt.clear();
}

void LoadSceneTextures() { Record("LoadSceneTextures"); }
void SeedSpriteField() { Record("SeedSpriteField"); }
void CreateTunnelQuadrics() { Record("CreateTunnelQuadrics"); }
void PlaceOverlayAnchors() { Record("PlaceOverlayAnchors"); }
void DrawSpriteField() { Record("DrawSpriteField"); }
void DrawCubeLattice() { Record("DrawCubeLattice"); }
void DrawTitleOverlay() { Record("DrawTitleOverlay"); }
void DrawCollageOverlayA() { Record("DrawCollageOverlayA"); }
void DrawCollageOverlayB() { Record("DrawCollageOverlayB"); }
void DrawTunnelBackdrop() { Record("DrawTunnelBackdrop"); }
void DrawLetterboxBars() { Record("DrawLetterboxBars"); }
// The warm-up draws nothing that shows and no routine of the timeline in its
// own right; the frame pixels test holds what it leaves.
void StartWarmUp() {}
void WarmUpStep() {}

// A kept layer adds its routines' light: recorded as those routines, in
// order, where the timeline adds it. Making and forgetting one draws
// nothing that shows.
void MakeKeptLayerIfStale(const StillRoutines&) {}
void PrepareKeptLayer(const StillRoutines&, bool) {}
void AddStillLight(const StillRoutines& still) {
    for (int i = 0; i < still.count; ++i) still.routines[i]();
}
void ForgetKeptLayers() {}

// Limiting the frame to the band between the bars changes no routine of the
// timeline, so it is left out of the record; the frame pixels test holds it.
void BeginVisibleBand() {}
void EndVisibleBand() {}
