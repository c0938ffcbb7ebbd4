// The show's five-phase timeline: which two routines draw at a moment of
// show time, and the frame of one moment (the phase's routines, then the
// tunnel and the bars).
#pragma once

#include <cstdint>

// The show ends on the first frame whose elapsedMs reaches this.
constexpr uint32_t kShowLengthMs = 43000;

constexpr int kScenePhaseCount = 5;
uint32_t ScenePhaseStartMs(int phase);  // phase 0 to 4
int ScenePhaseAt(uint32_t showMs);      // the phase drawn at that moment

// Draws one instant of show time below kShowLengthMs into the current
// context, on a frame just cleared, model-view matrix at the identity on
// entry. The still pictures come from kept layers (kept_layer.h), made in
// the first frame that needs them.
void DrawShowMoment(uint32_t showMs);

// Makes the kept layer of a phase's still pictures for the current frame
// (kept_layer.h), when it is not made yet: on a frame just cleared, which
// it leaves cleared.
void MakeKeptLayerOfPhase(int phase);
// Its storage only, and with `copyOnePixel` the copy compiled
// (PrepareKeptLayer, kept_layer.h); the frame is left as it was.
void PrepareKeptLayerOfPhase(int phase, bool copyOnePixel);
