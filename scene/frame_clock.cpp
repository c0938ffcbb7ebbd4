// The show's clock state, apart from the director that writes it, so the
// effects that read frameSeconds need nothing of the director.
#include "scene/frame_clock.h"

uint32_t demoStartMs = 0;
uint32_t lastFrameMs = 0;
uint32_t elapsedMs = 0;
float frameSeconds = 0.0f;

void ResetFrameClock() {
    demoStartMs = 0;
    lastFrameMs = 0;
    elapsedMs = 0;
    frameSeconds = 0.0f;
}
