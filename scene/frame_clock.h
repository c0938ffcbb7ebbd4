// The show's clock as the director keeps it and the moving effects read it.
// Times are unsigned 32-bit milliseconds of the platform's clock, taken
// modulo 2^32; frameSeconds is what the effects scale their motion by.
#pragma once

#include <cstdint>

extern uint32_t demoStartMs;  // clock reading at start-up, time origin of the show
extern uint32_t lastFrameMs;  // clock reading at the end of the previous frame
extern uint32_t elapsedMs;    // ms since demoStartMs, sampled once per frame
// Duration of the previous frame in seconds: 0 at program start, written at
// the end of every frame, never reset by a restart.
extern float frameSeconds;

// Puts the clock back to program start (for tests).
void ResetFrameClock();
