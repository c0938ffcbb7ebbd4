// The show's director: start-up of a fresh rendering context and the
// five-phase, 43-second timeline drawn one frame at a time. The clock it
// keeps (frame_clock.h) and the timeline it runs (timeline.h) come with it.
#pragma once

#include "platform/sound.h"
#include "scene/frame_clock.h"
#include "scene/timeline.h"

extern FSOUND_STREAM* musicStream;
// The music every start-up opens: but_tonight.mp3 from the current folder,
// unless the program names another file before the first start-up.
extern const char* musicFileName;
// Whether the last start-up had the sound output running, so that a
// missing stream can be told from a missing sound device.
extern bool soundOutputRunning;

bool InitScene();
bool RenderFrame();

// The fixed GL state that every start-up sets; tests and benchmarks reuse it
// on a context of their own.
void SetFixedSceneState();

// Puts the director's state and the clock back to program start (for tests).
void ResetDirector();
