// The show's director: start-up of a fresh rendering context and the
// five-phase, 43-second timeline drawn one frame at a time.
#pragma once

#include <cstdint>

#include "platform/sound.h"

extern uint32_t demoStartMs;   // clock reading at start-up, time origin of the show
extern uint32_t lastFrameMs;   // clock reading at the end of the previous frame
extern uint32_t elapsedMs;     // ms since demoStartMs, sampled once per frame
extern float frameSeconds;     // duration of the previous frame, seconds
extern FSOUND_STREAM* musicStream;

// The show ends on the first frame whose elapsedMs reaches this.
constexpr uint32_t kShowLengthMs = 43000;

bool InitScene();
bool RenderFrame();

// The pieces of those two that tests and benchmarks reuse on a context of
// their own: the fixed GL state that every start-up sets, and the drawing
// of one instant of show time below kShowLengthMs (the phase's two
// routines, then the tunnel and the bars).
constexpr int kScenePhaseCount = 5;
uint32_t ScenePhaseStartMs(int phase);  // phase 0 to 4
void SetFixedSceneState();
void DrawShowMoment(uint32_t showMs);

// Puts the director's state back to program start (for tests).
void ResetDirector();
